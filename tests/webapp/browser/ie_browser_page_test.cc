/*
 * Runs the control engine, IEBrowser, on pages from a loopback server. The fixture starts the
 * browser before each test and destroys it afterwards; in between, a test serves its pages, loads
 * one and looks at the title, the events in the receiver or the requests that the server saw.
 * Behaviour shared with the other engine is delegated to the fixture's Check methods, and the
 * tests written out here cover this engine alone. Much arrives asynchronously, so tests wait for a
 * condition or dispatch queued messages before they assert that something did not happen.
 */
#include "webapp/browser/ie_browser.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/wait.h"
#include "tests/webapp/browser/browser_page_fixture.h"
#include "tests/webapp/browser/report_reader.h"
#include "webapp/browser/browser_hooks.h"
#include "webapp/browser/json_report.h"
#include "webapp/browser/monitor_mgr.h"
#include "webapp/browser/start_up_monitor.h"
#include "webapp/common/url_helpers.h"
#include "webapp/script/method_filter.h"

namespace velmo {
namespace {

using test::Response;
using test::WaitUntil;

// The control engine on real pages from a loopback server.
class IEBrowserPageTest : public test::BrowserPageFixture {
 protected:
  void SetUp() override { Start(browser_); }
  // Ends the browser while the window, receiver and server of the base fixture still exist. Some
  // tests have already destroyed it by then, so Destroy runs a second time.
  void TearDown() override { browser_.Destroy(); }

  IEBrowser browser_;
};

TEST_F(IEBrowserPageTest, HandsScriptErrorsToThePagesOwnHandler) {
  server_.Serve("/error.html", Response{.body = R"(<script>
    window.velmo = { scriptErrorOn3rd: function (e) {
      document.title = e.msg.indexOf('say "hi"\\ now') >= 0 ? 'line ' + e.line + ' ' + e.url : 'bad';
    } };
  </script>
  <script>
    throw new Error('say "hi"\\ now');
  </script>)"});
  ASSERT_TRUE(Load("/error.html"));
  EXPECT_TRUE(TitleIs(u"line 7 " + platform::Utf8ToWide(UrlEncode(server_.GetUrl("/error.html")))))
      << platform::WideToUtf8(browser_.GetTitle().value_or(u""));
}

// The engine gives the document's address with its escapes; the page gets it encoded once.
TEST_F(IEBrowserPageTest, TheScriptErrorsUrlReachesThePageEncodedOnce) {
  // The server knows the page by its decoded path, with a real space and the two UTF-8 bytes of
  // the letter. Encoding the escaped address again would turn %20 into %2520, and the title would
  // not match.
  const std::string path = "/error%20%C3%BC.html";
  const std::string decoded_path = "/error \xC3\xBC.html";
  server_.Serve(decoded_path,
                Response{.body = "<script>window.velmo = { scriptErrorOn3rd: function (e) {"
                                 " document.title = e.url; } };</script>"
                                 "<script>throw new Error('x');</script>"});
  ASSERT_TRUE(Load(path));
  const std::string decoded = server_.GetUrl(decoded_path);
  EXPECT_TRUE(TitleIs(platform::Utf8ToWide(UrlEncode(decoded))))
      << platform::WideToUtf8(browser_.GetTitle().value_or(u""));
}

TEST_F(IEBrowserPageTest, AWindowMoveOrResizeFromThePageChangesNothing) {
  server_.Serve("/move", Response{.body = "<script>window.resizeTo(200, 150); window.moveTo(0, 0);"
                                          "document.title = 'asked';</script>"});
  ASSERT_TRUE(Load("/move"));
  ASSERT_TRUE(TitleIs(u"asked"));
  // Lets a move or resize that is still queued take effect, so that the unchanged rectangle means
  // something.
  test::DispatchQueuedMessages();
  EXPECT_EQ(platform::GetWindowRect(window_.handle()), test::TopWindow::kPlace);
}

TEST_F(IEBrowserPageTest, ProbesTheSingleAppFrame) { CheckTheAppFrameIsProbedUntilReady(); }

TEST_F(IEBrowserPageTest, AWebProcessThatDiesIsANavigationErrorAndAReloadRecovers) {
  CheckAReloadRecoversFromADeadWebProcess();
}

TEST_F(IEBrowserPageTest, APageSentWithAnErrorStatusCompletesWhetherOrNotTheErrorIsReported) {
  // 429 is not among the statuses that a window shows as a failure, so its page is what the user
  // sees, and only its completion takes the loading view away.
  server_.Serve("/missing", Response{.body = "<title>missing</title>", .status = 404});
  server_.Serve("/busy", Response{.body = "<title>busy</title>", .status = 429});
  ASSERT_TRUE(Load("/missing"));
  // Load has already waited for the document to complete, so the 404 yields both one reported
  // error and a completion.
  EXPECT_EQ(receiver_.errors, std::vector<uint32_t>{0});
  ASSERT_TRUE(Load("/busy"));
  // Still the single entry from the 404 page: the 429 page completed without adding an error.
  EXPECT_EQ(receiver_.errors, std::vector<uint32_t>{0});
  EXPECT_TRUE(TitleIs(u"busy"));
}

TEST_F(IEBrowserPageTest, ThirdPartyCookiesAreKeptOnlyWhileTheOverrideIsInstalled) {
  // Sets a cookie named after the query. The "check" request gets one as well, but that test step
  // looks only at the cookies the request brought along.
  server_.Handle("/frame", [](const test::Request& request) {
    Response response{.body = "frame"};
    response.headers["Set-Cookie"] =
        request.query == "first" ? "first=1; Path=/" : "second=1; Path=/";
    return response;
  });
  // The frame's host differs from the app.localhost of the pages around it, which makes its
  // cookies third-party ones.
  const std::string frame = server_.GetUrl("/frame", "cookies.localhost");
  server_.Serve("/first", Response{.body = "<iframe src='" + frame + "?first'></iframe>"});
  server_.Serve("/second", Response{.body = "<iframe src='" + frame + "?second'></iframe>"});
  server_.Serve("/check", Response{.body = "<iframe src='" + frame + "?check'></iframe>"});
  // Reads the Cookie header of the latest request for the frame, or an empty string if it had
  // none. There must have been at least one request.
  const auto frame_cookie = [&] {
    const std::vector<test::Request> requests = server_.GetRequests("/frame");
    const auto found = requests.back().headers.find("cookie");
    return found == requests.back().headers.end() ? std::string() : found->second;
  };
  const auto frames_seen = [&] { return server_.GetRequests("/frame").size(); };

  ASSERT_TRUE(InstallCookiePolicyHook());
  ASSERT_TRUE(Load("/first", "app.localhost"));
  // Waiting for the frame's own request keeps the three steps apart, so that the last request seen
  // at the end is the one from "/check".
  ASSERT_TRUE(WaitUntil([&] { return frames_seen() == 1; }));
  // From here on new third-party cookies are refused, yet first=1, stored earlier, is still sent
  // with the "/check" frame.
  RemoveCookiePolicyHook();
  ASSERT_TRUE(Load("/second", "app.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return frames_seen() == 2; }));
  ASSERT_TRUE(Load("/check", "app.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return frames_seen() == 3; }));
  EXPECT_EQ(frame_cookie(), "first=1") << "the second cookie came while they were refused";
}

TEST_F(IEBrowserPageTest, TheStartUpMonitorRecordsThePagesRequests) {
  // The monitor has to be on before the page is loaded, or the requests would go by unrecorded.
  ASSERT_EQ(MonitorMgr::Instance().EnableMonitor(StartUpMonitor::kName, true), 1);
  server_.Serve("/pic.svg", Response{.body = "<svg xmlns='http://www.w3.org/2000/svg'/>",
                                     .type = "image/svg+xml"});
  server_.Serve("/moved",
                Response{.status = 302, .headers = {{"Location", "/pic.svg?key=SECRET"}}});
  server_.Serve("/app", Response{.body = "<img src='/moved?key=SECRET'>"});
  ASSERT_TRUE(Load("/app"));
  ASSERT_TRUE(WaitUntil([&] { return server_.GetRequests("/pic.svg").size() == 1; }));
  // The server sees the picture's request before the browser has handled the answer, so the queued
  // messages are dispatched before the log is read.
  test::DispatchQueuedMessages();
  const RefPtr<IJsonParam> report = NewReportObject();
  MonitorMgr::Instance().GetMonitorLog(StartUpMonitor::kName, 0, report.get());
  Dispatch* data = test::ReadObject(report->AsDispatch(), u"data");
  std::vector<std::u16string> records;
  // Stops at the first missing element and reads at most eight records.
  for (size_t i = 0; i < 8 && test::ReadElement(data, i); ++i) {
    Dispatch* record = test::ReadElement(data, i);
    records.push_back(test::ReadText(record, u"url") + u" " + test::ReadText(record, u"code"));
  }
  const std::u16string host = server_.GetWideUrl("").substr(7);
  // Each record is compared as address, space, status. The value after "key=" must be gone from
  // the log, so "/moved?key=SECRET" is expected as "/moved?key= 302".
  EXPECT_NE(std::ranges::find(records, host + u"/app 200"), records.end());
  // A redirect is a request of its own, before the one that it led to.
  const auto redirect = std::ranges::find(records, host + u"/moved?key= 302");
  const auto picture = std::ranges::find(records, host + u"/pic.svg?key= 200");
  EXPECT_NE(redirect, records.end());
  EXPECT_NE(picture, records.end());
  // Both iterators point into the same list, so comparing them compares the order in which the
  // requests were recorded.
  EXPECT_LT(redirect, picture);
}

TEST_F(IEBrowserPageTest, EveryRefusalOfTheEngineIsANavigationErrorWithItsReason) {
  CheckEveryRefusalOfTheEngineIsANavigationError();
}

TEST_F(IEBrowserPageTest, ANavigationThatGivesWayOrIsStoppedIsNoFailure) {
  CheckNoFailureForANavigationReplacedOrStopped();
}

TEST_F(IEBrowserPageTest, TheLoadingTextFollowsTheAddressThatThePageNavigatesTo) {
  CheckTheLoadingTextFollowsTheAddressNavigatedTo();
}

TEST_F(IEBrowserPageTest, AFramesNavigationErrorsAreLoggedAndNotReported) {
  CheckAFramesNavigationErrorsAreOnlyLogged();
}

TEST_F(IEBrowserPageTest, ShowsTheLoadingTextsOfTheVmHostAndOfFrames) {
  CheckLoadingTextsOfTheVmHostAndOfFrames();
}

// The shared check takes the question as a function, because each runtime has its own place to
// look. Here it is the page URL currently held by the MethodFilter singleton.
TEST_F(IEBrowserPageTest, EachCallTellsTheCallGateItsOwnDocumentEvenThroughAKeptReference) {
  CheckEachCallIsMadeForItsOwnDocument(
      [] { return MethodFilter::Instance().GetPageUrl().GetUrl(); });
}

// Asks for the origin instead of the URL, since a document's address does not always tell its
// origin.
TEST_F(IEBrowserPageTest, TellsTheCallGateTheOriginTheEngineGivesEachDocument) {
  CheckEachCallerHasItsDocumentsOrigin(
      [] { return MethodFilter::Instance().GetPageUrl().GetOrigin(); });
}

TEST_F(IEBrowserPageTest, ThePageCannotChangeItsScriptObjects) {
  CheckThePageCannotChangeItsScriptObjects();
}

TEST_F(IEBrowserPageTest, AFrameOfAnotherOriginIsAGuestOfAnApp) {
  CheckAFrameOfAnotherOriginIsAGuestOfAnApp();
}

TEST_F(IEBrowserPageTest, AFrameOfAnotherOriginIsAGuestOfTheAppStore) {
  CheckAFrameOfAnotherOriginIsAGuestOfTheAppStore();
}

TEST_F(IEBrowserPageTest, OffersTheWindowEveryNewWindowThatThePageAsksFor) {
  server_.Serve("/opener", Response{.body = "<script>window.open('/popup?x=1');</script>"});
  ASSERT_TRUE(Load("/opener"));
  ASSERT_TRUE(WaitUntil([&] { return !receiver_.new_windows.empty(); }));
  // The page asked for a relative address, and the receiver gets it resolved against the page's
  // own.
  EXPECT_EQ(receiver_.new_windows.front(), server_.GetWideUrl("/popup?x=1"));
  // Gives a popup that the engine might still open by itself the chance to request its page before
  // the absence of requests is checked.
  test::DispatchQueuedMessages();
  EXPECT_TRUE(server_.GetRequests("/popup").empty()) << "the window took the URL over";
}

TEST_F(IEBrowserPageTest, AsksForNoScrollBarsFromTheNextDocumentOn) {
  CheckNoScrollBarsFromTheNextDocumentOn();
}

TEST_F(IEBrowserPageTest, APageInAnEndlessLoopCanBeClosedAndLeavesOtherBrowsersWorking) {
  // The script touches window.external before it starts to loop, so the page has already reached
  // for the host's object when it hangs.
  server_.Serve("/loop", Response{.body = "<script>window.external; for (;;) {}</script>"});
  // Navigate is used instead of Load, which would wait for a completion that this page never
  // reaches.
  browser_.Navigate(server_.GetWideUrl("/loop"));
  ASSERT_TRUE(WaitUntil([&] { return server_.GetRequests("/loop").size() == 1; }));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(browser_.Destroy());
  // Destroy must not wait for the script to end, because it never does.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  IEBrowser other;
  // A receiver of its own, so that its count covers the new browser alone.
  test::RecordingReceiver events;
  ASSERT_NE(other.Create(window_.handle(), Rect::At({}, test::TopWindow::kPlace.size())),
            WindowHandle::kNone);
  other.SetEventHandler(&events);
  server_.Serve("/calm", Response{.body = "<title>calm</title>"});
  other.Navigate(server_.GetWideUrl("/calm"));
  EXPECT_TRUE(WaitUntil([&] { return events.completed == 1; }));
  // `events` was declared after `other` and is destroyed before it, so the browser is ended while
  // its receiver still exists.
  other.Destroy();
}

}  // namespace
}  // namespace velmo
