/*
 * Tests the WebKit engine as a library loaded at run time and driven through its exports and
 * IVLBrowser. SetUp() loads and initialises it, creates a browser and hands that to the fixture,
 * which supplies the test server and the shared checks; many tests just run one of those checks.
 * The two plug-in tests build a ScriptPage, connect it to the browser before loading, and destroy
 * the browser before that page goes out of scope. Tests that watch callers swap the
 * external-access function and put the saved one back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/library.h"
#include "platform/control/external_access.h"
#include "tests/support/test_server.h"
#include "tests/support/wait.h"
#include "tests/webapp/browser/browser_page_fixture.h"
#include "tests/webapp/script/script_page.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/interfaces/velmo_module.h"
#include "webapp/interfaces/webkit_exports.h"
#include "webapp/script/method_filter.h"

namespace velmo {
namespace {

using test::Response;
using test::WaitUntil;

// Writes each call into the test's list as one string, with the sequence, command and JSON parted
// by spaces, so that a test can compare whole calls, refused ones being absent.
class RecordingPlugin final : public IVLAPIPlugin {
 public:
  explicit RecordingPlugin(std::vector<std::string>* calls) : calls_(calls) {}
  bool Invoke(std::u16string_view sequence, std::u16string_view command,
              std::string_view json) override {
    calls_->push_back(platform::WideToUtf8(sequence) + " " + platform::WideToUtf8(command) + " " +
                      std::string(json));
    return true;
  }
  bool FreeBuffer(char*) override { return true; }
  void Teardown() override {}

 private:
  // Borrowed from the test, so the list must outlive the last Invoke().
  std::vector<std::string>* calls_;
};

// The engine as the runtime loads it: by name, through its exports.
class WebKitEngineTest : public test::BrowserPageFixture {
 protected:
  void SetUp() override {
    library_ = platform::Library::Load(kWebKitLibraryName);
    ASSERT_TRUE(library_) << library_.error();
    const auto initialize = library_.Find<int(const WebkitInitBlock*)>("WebkitInitialize");
    const auto create = library_.Find<int(int, IVLBrowser**)>("WebkitCreateInstance");
    ASSERT_TRUE(initialize && create);
    const WebkitInitBlock block{.path = u"\\", .dispatch = nullptr};
    // The exports report success as a non-zero value, and a failed assertion leaves SetUp() at
    // once with browser_ still null.
    ASSERT_NE(initialize(&block), 0);
    IVLBrowser* browser = nullptr;
    ASSERT_NE(create(0, &browser), 0);
    browser_.reset(browser);
    Start(*browser_);
  }
  void TearDown() override {
    // Null when SetUp() stopped early. A test that has already called Destroy() itself gets a
    // second call here, which the engine must bear.
    if (browser_) browser_->Destroy();
  }

  platform::Library library_;
  // Declared after library_ and so destroyed before it: the browser's code, its destructor
  // included, lives in that library.
  std::unique_ptr<IVLBrowser> browser_;
};

TEST_F(WebKitEngineTest, HasItsSixExports) {
  for (const char* name :
       {"WebkitInitialize", "WebkitProcessMsg", "WebkitCreateInstance",
        "WebkitStartInnerMessagePump", "WebkitEndInnerMessagePump", "WebkitShutDown"}) {
    // The function type is a placeholder for the lookup; nothing is called through it.
    EXPECT_NE(library_.Find<void()>(name), nullptr) << name;
  }
}

TEST_F(WebKitEngineTest, LoadsAPageAndAnswersForIt) {
  server_.Serve("/page/index.html", Response{.body = "<title>A <B>bold</B> one</title>"});
  ASSERT_TRUE(Load("/page/index.html"));
  // HTML keeps tags inside a title element as plain text, yet the browser is expected to give the
  // words without them.
  EXPECT_TRUE(WaitUntil([&] { return browser_->GetTitle() == u"A bold one"; }));
  const std::u16string url = server_.GetWideUrl("/page/index.html");
  EXPECT_EQ(browser_->GetDocumentUrl(1024), url);
  // The limit counts one place for a terminator, so 8 gives the first 7 characters.
  EXPECT_EQ(browser_->GetDocumentUrl(8), url.substr(0, 7));
  EXPECT_EQ(browser_->GetAppFrameUrl(1024), url) << "no single frame: the document's own";
  server_.Serve("/next", Response{.body = "next"});
  ASSERT_TRUE(Load("/next"));
  ASSERT_TRUE(WaitUntil([&] {
    return std::ranges::find(receiver_.states, std::pair(kCommandUnchanged, 1)) !=
           receiver_.states.end();
  })) << "going back has become possible";
  ASSERT_TRUE(browser_->GoBack());
  // The address is polled because going back may finish after GoBack() has returned.
  EXPECT_TRUE(WaitUntil([&] { return browser_->GetDocumentUrl(1024) == url; }));
}

TEST_F(WebKitEngineTest, ProbesTheAppFrameUntilItIsReady) { CheckTheAppFrameIsProbedUntilReady(); }

TEST_F(WebKitEngineTest, PagesReachTheirBrowsersPlugIn) {
  test::ScriptPage page(200000103);
  std::vector<std::string> calls;
  FindModule<IVelmoModule>(&page.registry())->SetPlugin(std::make_unique<RecordingPlugin>(&calls));
  // The plug-in, registry and external object must all be in place before Load(), since the page's
  // script calls the plug-in while the page is being parsed.
  browser_->SetRegistry(&page.registry());
  ASSERT_TRUE(browser_->SetExternal(&page.external()));
  server_.Serve("/plugin", Response{.body = "<script>window.velmoCallPlugin('7', 'getList', "
                                            "'{\"page\":1}');</script>"});
  ASSERT_TRUE(Load("/plugin"));
  ASSERT_TRUE(WaitUntil([&] { return !calls.empty(); }));
  EXPECT_EQ(calls.front(), "7 getList {\"page\":1}");
  // The browser still points at the registry and external object of the local page, and TearDown()
  // runs after that page is gone, so the browser is destroyed and the registry detached here.
  browser_->Destroy();
  browser_->SetRegistry(nullptr);
}

TEST_F(WebKitEngineTest, AWebProcessThatDiesIsANavigationErrorAndAReloadRecovers) {
  CheckAReloadRecoversFromADeadWebProcess();
}

TEST_F(WebKitEngineTest, EveryRefusalOfTheEngineIsANavigationErrorWithItsReason) {
  CheckEveryRefusalOfTheEngineIsANavigationError();
}

TEST_F(WebKitEngineTest, ANavigationThatGivesWayOrIsStoppedIsNoFailure) {
  CheckNoFailureForANavigationReplacedOrStopped();
}

TEST_F(WebKitEngineTest, TheLoadingTextFollowsTheAddressThatThePageNavigatesTo) {
  CheckTheLoadingTextFollowsTheAddressNavigatedTo();
}

TEST_F(WebKitEngineTest, AFramesNavigationErrorsAreLoggedAndNotReported) {
  CheckAFramesNavigationErrorsAreOnlyLogged();
}

TEST_F(WebKitEngineTest, ShowsTheLoadingTextsOfTheVmHostAndOfFrames) {
  CheckLoadingTextsOfTheVmHostAndOfFrames();
}

// What the external-access function was told last.
std::u16string last_caller;

std::u16string last_origin;

// Neither string is cleared between tests, so a check must cause a call of its own before it reads
// them.
void NoteCaller(const platform::CallingDocument& caller) {
  last_caller = caller.url;
  last_origin = caller.origin;
}

TEST_F(WebKitEngineTest, EachCallIsMadeOnBehalfOfItsOwnDocumentEvenThroughAKeptReference) {
  platform::ConnectExternalAccess();
  const platform::ExternalAccessFunction saved =
      platform::ReplaceExternalAccessFunction(&NoteCaller);
  // The check is given a function and not the string itself, so that it reads the current value
  // each time it asks.
  CheckEachCallIsMadeForItsOwnDocument([] { return last_caller; });
  // Without this, calls made in later tests would still be sent to NoteCaller().
  platform::ReplaceExternalAccessFunction(saved);
}

TEST_F(WebKitEngineTest, EachCallerHasTheOriginTheEngineGivesItsDocument) {
  platform::ConnectExternalAccess();
  const platform::ExternalAccessFunction saved =
      platform::ReplaceExternalAccessFunction(&NoteCaller);
  CheckEachCallerHasItsDocumentsOrigin([] { return last_origin; });
  platform::ReplaceExternalAccessFunction(saved);
}

TEST_F(WebKitEngineTest, ThePageCannotChangeItsScriptObjects) {
  CheckThePageCannotChangeItsScriptObjects();
}

TEST_F(WebKitEngineTest, AFrameOfAnotherOriginIsAGuestOfAnApp) {
  CheckAFrameOfAnotherOriginIsAGuestOfAnApp();
}

TEST_F(WebKitEngineTest, AFrameOfAnotherOriginIsAGuestOfTheAppStore) {
  CheckAFrameOfAnotherOriginIsAGuestOfTheAppStore();
}

// The wallpaper store's settings page inside the VM page reaches the plug-in; a frame of another
// origin inside it finds none.
TEST_F(WebKitEngineTest, OnlyTheWallpaperStoresOwnPagesReachItsPlugIn) {
  // One server answers under the names vm, modules and ad, which makes the three nested documents
  // three separate origins.
  const std::string vm = server_.GetUrl("", "vm.localhost");
  setenv("VELMO_VM_URL", vm.c_str(), /*overwrite=*/true);
  platform::ConnectExternalAccess();
  const platform::ExternalAccessFunction saved =
      platform::ReplaceExternalAccessFunction([](const platform::CallingDocument& caller) {
        // The filter learns from this which document is calling, so it can tell the settings page
        // from the guest frame although both live in one browser.
        MethodFilter::Instance().SetCallingDocument(caller);
      });
  test::ScriptPage page(kWallpaperStoreId);
  std::vector<std::string> calls;
  FindModule<IVelmoModule>(&page.registry())->SetPlugin(std::make_unique<RecordingPlugin>(&calls));
  const std::string settings = server_.GetUrl("/wallpapersetting/index.html", "modules.localhost");
  // The settings page's whole address follows "/vm.html" with nothing between them; the VM page's
  // script gets it back by skipping the 8 characters of that name.
  page.run_info().appInfo->runUrl = platform::Utf8ToWide(vm + "/vm.html" + settings);
  UseScriptPage(page);
  // The request is synchronous and goes to the frame's own host, so no cross-origin rule stands in
  // its way and the script waits for the server's answer before it goes on.
  const std::string report = R"(
    function tell(what) {
      const request = new XMLHttpRequest();
      request.open('GET', '/heard?' + encodeURIComponent(what), false);
      request.send();
    })";
  // The guest tries both routes, the function on window and the one on window.external, so its
  // report carries two results.
  server_.Serve("/guest", Response{.body = "<script>" + report + R"(
    tell('guest ' + window.velmoCallPlugin('g', 'EditPic', '{"url":["/etc/hosts"]}') + ' ' +
         window.external.velmoCallPlugin('g', 'GetHistoryPic', ''));
  </script>)"});
  server_.Serve("/wallpapersetting/index.html",
                Response{.body = "<iframe src='" + server_.GetUrl("/guest", "ad.localhost") +
                                 "'></iframe><script>" + report + R"(
    const key = window.external.velmo.system.getKey({clientToken: 1}).key;
    tell('settings ' + key.length + ' ' + window.velmoCallPlugin('s', 'GetHistoryPic', ''));
  </script>)"});
  // The VM page shows the page whose address follows its name.
  server_.Serve("/vm.html" + settings, Response{.body = R"(<script>
    const frame = document.createElement('iframe');
    frame.src = location.href.slice(location.href.indexOf('/vm.html') + 8);
    document.documentElement.appendChild(frame);
  </script>)"});
  // The settings page asks for its key with clientToken 1, so the token added here must be number
  // 1 and must exist before the page loads.
  ASSERT_EQ(*FindModule<AppRunInfo>(&page.registry())->AddToken(u""), 1u);
  browser_->Navigate(page.run_info().appInfo->runUrl);
  // The report holds the length of the key, 10, and then the result of the plug-in call.
  EXPECT_TRUE(WaitToHear("settings 10 true"));
  EXPECT_TRUE(WaitToHear("guest false false"));
  // Both reports have been heard by now, so a guest call that got through would show in the list.
  // The trailing space comes from the empty JSON argument.
  EXPECT_EQ(calls, std::vector<std::string>{"s GetHistoryPic "});
  browser_->Destroy();
  browser_->SetRegistry(nullptr);
  platform::ReplaceExternalAccessFunction(saved);
  // The filter is a single shared instance, so a page address left in it would carry over into
  // later tests.
  MethodFilter::Instance().SetPageUrl(u"");
}

TEST_F(WebKitEngineTest, AsksForNoScrollBarsFromTheNextDocumentOn) {
  CheckNoScrollBarsFromTheNextDocumentOn();
}

}  // namespace
}  // namespace velmo
