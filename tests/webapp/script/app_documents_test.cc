#include "webapp/script/app_documents.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmo {
namespace {

using platform::CallingDocument;

TEST(WebOrigin, IsWhatABrowserGivesAsTheDocumentsOrigin) {
  struct Case {
    std::u16string_view url;
    std::u16string_view origin;
  };
  for (const auto& [url, origin] : {
           Case{u"http://App.Example:8080/a?b#c", u"http://app.example:8080"},
           {u"HTTPS://app.example:443/", u"https://app.example"},
           {u"http://app.example:80", u"http://app.example"},
           {u"http://app.example:443/", u"http://app.example:443"},
           {u"http://user:pw@app.example:81/", u"http://app.example:81"},
           {u"http://app.example@other.example/", u"http://other.example"},
           {u"http://app.example\\@other.example/", u"http://app.example"},
           {u"http://[::1]:8080/x", u"http://[::1]:8080"},
           {u"http://[::1]/x", u"http://[::1]"},
           {u"file:///etc/passwd", u""},
           {u"data:text/html,hi", u""},
           {u"http:///path", u""},
           {u"/relative/path", u""},
       }) {
    EXPECT_EQ(GetWebOrigin(url), origin) << std::string(url.begin(), url.end());
  }
}

class AppDocuments : public testing::Test {
 protected:
  AppDocuments() { setenv("VELMO_VM_URL", "http://vm.test:81", /*overwrite=*/true); }
};

TEST_F(AppDocuments, AreTheTopDocumentsAndTheFramesOfTheirOrigin) {
  struct Case {
    CallingDocument caller;
    bool own;
  };
  const std::u16string start = u"http://app.test/index.html";
  for (const auto& [caller, own] : {
           Case{{.origin = u"http://ad.test", .top_origin = u"http://app.test", .top = true}, true},
           {{.origin = u"http://app.test", .top_origin = u"http://app.test"}, true},
           {{.origin = u"http://ad.test", .top_origin = u"http://app.test"}, false},
           {{.origin = u"http://app.test:8080", .top_origin = u"http://app.test"}, false},
           {{.origin = u"https://app.test", .top_origin = u"http://app.test"}, false},
           // Opaque documents (sandboxed frames, data: documents) share no origin.
           {{.origin = u"null", .top_origin = u"null"}, false},
           {{.origin = u"", .top_origin = u""}, false},
           {{.origin = u"http://app.test", .top_origin = u""}, false},
       }) {
    EXPECT_EQ(IsAppDocument(caller, start), own)
        << std::string(caller.origin.begin(), caller.origin.end());
  }
}

TEST_F(AppDocuments, UnderTheVmPageAlsoThePageThatItShows) {
  const std::u16string settings = u"http://modules.test/wallpapersetting/index.html#clienttoken=1";
  const std::u16string start = u"http://vm.test:81/vm.html" + settings;
  const CallingDocument frame{.origin = u"http://modules.test", .top_origin = u"http://vm.test:81"};
  EXPECT_TRUE(IsAppDocument(frame, start));
  EXPECT_TRUE(IsAppDocument(frame, u"HTTP://VM.test:81/vm.html" + settings));

  struct Case {
    std::u16string start;
    CallingDocument caller;
  };
  for (const auto& [start_url, caller] : {
           // Another frame under the same VM page.
           Case{start, {.origin = u"http://ad.test", .top_origin = u"http://vm.test:81"}},
           // The page has left the VM page.
           {start, {.origin = u"http://modules.test", .top_origin = u"http://other.test"}},
           // A page named vm.html that is not the VM host's.
           {u"http://app.test/vm.html" + settings,
            {.origin = u"http://modules.test", .top_origin = u"http://app.test"}},
           // What the VM page shows is named in its address, not in its query.
           {u"http://vm.test:81/vm.html?u=" + settings,
            {.origin = u"http://modules.test", .top_origin = u"http://vm.test:81"}},
       }) {
    EXPECT_FALSE(IsAppDocument(caller, start_url))
        << std::string(start_url.begin(), start_url.end());
  }
}

}  // namespace
}  // namespace velmo
