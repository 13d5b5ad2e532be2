/*
 * Checks that an origin is cut from a URL as plain text, without lower-casing, default ports or a
 * failure for odd input. It also covers parsing into an object a second time and the comparison
 * with the address set in VELMO_VM_URL.
 */
#include "webapp/common/securityorigin.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

TEST(UrlOrigin, IsCutFromTheTextAlone) {
  for (const auto& [url, origin] : {
           std::pair{u"a://h:81/p/q", u"a://h:81"},
           {u"a://h", u"a://h"},
           {u"a://h/", u"a://h"},
           {u"file:///D:/d/x.html", u"file:///D:"},
           {u"abc/def", u"abc"},
           {u"about:blank", u"about:blank"},
           {u"", u""},
           {u"//h/p", u"//h"},
           {u"/site/relative", u""},
           // A URL in the query or the fragment lends its origin to nobody.
           {u"a://h/p?u=b://k/z", u"a://h"},
           {u"a://h?u=b://k/z", u"a://h"},
           {u"a://h#b://k/z", u"a://h"},
           {u"abc/def?u=b://k/z", u"abc"},
       }) {
    const UrlOrigin parsed(url);
    // Even empty text counts as valid.
    EXPECT_TRUE(parsed.IsValid());
    EXPECT_EQ(parsed.GetOrigin(), origin) << WideToUtf8(url);
    EXPECT_EQ(parsed.GetUrl(), url);
  }
}

TEST(UrlOrigin, ComparesExactly) {
  EXPECT_FALSE(UrlOrigin(u"http://H/").IsSameOrigin(UrlOrigin(u"http://h/")));
  EXPECT_FALSE(UrlOrigin(u"http://h:80/").IsSameOrigin(UrlOrigin(u"http://h/")));
  // Path and query play no part in the comparison.
  EXPECT_TRUE(UrlOrigin(u"http://h/a").IsSameOrigin(UrlOrigin(u"http://h/b?c")));
}

TEST(UrlOrigin, ASecondParseReplacesBoth) {
  UrlOrigin origin(u"http://one/x");
  origin.Parse(u"http://two/y");
  EXPECT_EQ(origin.GetOrigin(), u"http://two");
  EXPECT_EQ(origin.GetUrl(), u"http://two/y");
}

TEST(UrlOrigin, KnowsTheVmHost) {
  setenv("VELMO_VM_URL", "http://vm.test:8080", /*overwrite=*/true);
  EXPECT_TRUE(UrlOrigin(u"http://vm.test:8080/app/index.html?x").IsVmOrigin());
  EXPECT_FALSE(UrlOrigin(u"http://vm.test/app").IsVmOrigin());
  // The whole origin must match: this one merely begins with the configured address.
  EXPECT_FALSE(UrlOrigin(u"http://vm.test:8080.evil/app").IsVmOrigin());
  EXPECT_FALSE(UrlOrigin().IsVmOrigin());
}

}  // namespace
}  // namespace velmo
