/*
 * Runs app windows with real engines against the fixture's fake shell and loopback server, and
 * follows an app from its blank page through loading, reloading, tabs, links and payments to its
 * closing. Most checks compare what the server was asked for with what the page says it heard,
 * since both lie outside the window's own state. Page loads, tokens and events arrive
 * asynchronously, so tests wait for a sign that a step is complete before they check its effects.
 * Suites with a parameter repeat their tests for the default engine and for WebKit.
 */
#include "webapp/windows/web_app_wnd_base.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <iterator>

#include "platform/base/text.h"
#include "platform/base/timers.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "tests/support/child_process.h"
#include "tests/support/wait.h"
#include "tests/webapp/browser/report_reader.h"
#include "tests/webapp/windows/app_window_fixture.h"
#include "webapp/browser/json_report.h"
#include "webapp/browser/start_up_monitor.h"
#include "webapp/common/window_messages.h"
#include "webapp/ui/tab_ctrl.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/web_app_factory.h"
#include "webapp/windows/window_constants.h"

namespace velmo {
namespace {

using test::PacketBuffer;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

constexpr uint32_t kApp = 200002001;
constexpr char kReady[] = "200002001:ready";
constexpr char kLoaded[] = "200002001:loaded";

class AppWindow : public test::AppWindowTest {
 protected:
  // Both accessors dereference the factory's answer, so they are for use while the app's window
  // exists.
  RunInfo& run() { return *WebAppFactory::Instance().GetWebAppRunInfo(kApp); }
  WebAppWndBase& window() { return *FindWindow(kApp); }
  // Counts requests at the server, so a reload that the engine treats as a move within the page
  // does not raise it.
  size_t PageLoads() const { return RequestsFor(PagePath(kApp)).size(); }
};

TEST_F(AppWindow, TheBlankPageComesFirstAndThePageGetsItsTokenParameterAndUser) {
  AddApp({.id = kApp});
  ASSERT_TRUE(Run(kApp, u"pushParam=hi"));
  ASSERT_TRUE(WaitToHear(kReady));
  const std::vector<test::Request> blank = RequestsFor("/blank.html");
  ASSERT_EQ(blank.size(), 1u);
  ASSERT_EQ(PageLoads(), 1u);
  // The run URL ends in "?from=probe", and the runtime appends the rest. The launch line carried a
  // parameter, hence "pushparam=1"; without one it is 0, as other tests here show.
  EXPECT_EQ(RequestsFor(PagePath(kApp))[0].query, "from=probe-pushparam=1&clienttoken=1");
  EXPECT_TRUE(WaitToHear("200002001:push=hi"));

  // Plays the shell's later answer to the request for the user's id, which the page receives
  // through its "system.velmoID" handler.
  host_.SendResult(u"GetVelmoIDCallback", PacketBuffer::Of(u"velmo-42"));
  EXPECT_TRUE(WaitToHear("200002001:id=velmo-42"));
  host_.SendEvent(u"NetDisconnect");
  EXPECT_TRUE(WaitToHear("200002001:system.netDisconnect"));
  // The page has heard of the disconnection by now, so the run info must already agree.
  EXPECT_FALSE(run().online);
  host_.SendEvent(u"NetConnect");
  EXPECT_TRUE(WaitToHear("200002001:system.netConnect"));
  EXPECT_TRUE(run().online);
}

TEST_F(AppWindow, OfflineItShowsThePanelAndARetryLoadsOnceTheNetworkIsBack) {
  // Replaces the fixture's answer of 2, so that the app starts offline.
  host_.SetReply(u"GetLoginStatu", 1u);
  AddApp({.id = kApp});
  ASSERT_TRUE(Run(kApp));
  EXPECT_FALSE(run().online);
  // Gives anything Run has posted its chance to start a load; without this the two checks below
  // could pass merely by being early.
  test::DispatchQueuedMessages();
  EXPECT_TRUE(RequestsFor("/blank.html").empty());
  EXPECT_EQ(PageLoads(), 0u);

  host_.SendEvent(u"NetConnect");
  EXPECT_TRUE(run().online);
  // The retry names the browser whose page is to be loaded.
  SendToWindow(kApp, kMsgRetry, kMainBrowserId);
  EXPECT_TRUE(WaitToHear(kLoaded));
}

TEST_F(AppWindow, ABlankPageThatFailsStillLetsTheAppsPageLoad) {
  // Replaces the fixture's good blank page. The server does answer here, unlike in the refusal
  // tests further down.
  server_.Serve("/blank.html", {.body = "gone", .status = 404});
  AddApp({.id = kApp});
  ASSERT_TRUE(Run(kApp));
  EXPECT_TRUE(WaitToHear(kLoaded));
}

TEST_F(AppWindow, F5ReloadsAndEscapeLeavesFullScreenWithTheFocusInThePage) {
  AddApp({.id = kApp});
  ASSERT_TRUE(Run(kApp));
  ASSERT_TRUE(WaitToHear(kLoaded));
  // The tool's key presses go to whichever window has the focus, so F5 would miss the page if it
  // were sent before the focus is inside the frame.
  ASSERT_TRUE(test::WaitUntil(
      [&] { return platform::IsChildWindow(run().frameWnd, platform::GetFocus()); }));

  test::RunTool({"xdotool", "key", "F5"});
  EXPECT_TRUE(test::WaitUntil([&] { return PageLoads() == 2; }));
  EXPECT_THAT(RequestsFor(PagePath(kApp))[1].query, HasSubstr("clienttoken=2"))
      << "a reload has a token of its own, in place of the first";
  // The query has to hold the new token in place of the old one, not after it.
  EXPECT_THAT(RequestsFor(PagePath(kApp))[1].query, Not(HasSubstr("clienttoken=1")));

  platform::PostMessage(run().frameWnd, kMsgEnterFullScreen);
  ASSERT_TRUE(test::WaitUntil([&] { return window().frame().full_screen(); }));
  // Entering full screen can move the focus, so it is checked again before the next key.
  ASSERT_TRUE(test::WaitUntil(
      [&] { return platform::IsChildWindow(run().frameWnd, platform::GetFocus()); }));
  test::RunTool({"xdotool", "key", "Escape"});
  EXPECT_TRUE(test::WaitUntil([&] { return !window().frame().full_screen(); }));
}

// A start URL with only a fragment gets its token there, so that a reload's address differs from
// the page's own in the fragment alone, which engines take for a move within the same page.
class FragmentReload : public AppWindow, public testing::WithParamInterface<const char*> {};

TEST_P(FragmentReload, ReloadsThePageOnceWithOneNewToken) {
  // Without a "?" in the run URL the runtime's parameters follow "#from=probe", giving
  // "#from=probe-pushparam=0&clienttoken=1".
  AddApp({.id = kApp, .engine = GetParam(), .rest = "#from=probe"});
  ASSERT_TRUE(Run(kApp));
  // Every load tells the same text, so the loads are told apart by counting; WaitToHear would be
  // satisfied by the first.
  const auto loads = [&] { return std::ranges::count(Heard(), std::string(kLoaded)); };
  ASSERT_TRUE(test::WaitUntil([&] { return loads() == 1; }));
  const auto url = [&] { return window().current_browser()->GetDocumentUrl(256); };
  EXPECT_TRUE(url().ends_with(u"#from=probe-pushparam=0&clienttoken=1"));

  // Load and token numbers run together: the first retry is load 2 with token 2, the second is
  // load 3 with token 3.
  for (const int load : {2, 3}) {
    SendToWindow(kApp, kMsgRetry, kMainBrowserId);
    ASSERT_TRUE(test::WaitUntil([&] { return loads() == load; }));
    EXPECT_TRUE(url().ends_with(u"&clienttoken=" + platform::NumberToWide(load)))
        << platform::WideToUtf8(url());
  }
  // One request for the first load and one for each of the two retries, so no retry fetched the
  // page twice.
  EXPECT_EQ(PageLoads(), 3u);
}

// The empty name is what the shell's record gives for an app without an engine of its own choice.
INSTANTIATE_TEST_SUITE_P(BothEngines, FragmentReload, testing::Values("", "webkit"));

// A port that the engine never connects to.
constexpr char kRestrictedOrigin[] = "http://127.0.0.1:6000";

// Browsers keep a list of ports they refuse to use, and 6000 is on it. The failure therefore comes
// from the engine itself, with no request and no HTTP status.
class EngineRefusal : public AppWindow, public testing::WithParamInterface<const char*> {};

TEST_P(EngineRefusal, AnAppsPageOnARestrictedPortShowsTheFailurePanel) {
  AddApp({.id = kApp, .engine = GetParam(), .origin = kRestrictedOrigin});
  ASSERT_TRUE(Run(kApp));
  EXPECT_TRUE(test::WaitUntil([&] { return window().frame().IsFailPageShown(kMainBrowserId); }));
}

// The refusal lets the app's page go ahead at once, long before the blank page's deadline.
TEST_P(EngineRefusal, ABlankPageOnARestrictedPortLetsTheAppsPageLoadAtOnce) {
  // Moves the blank page alone: the app's run URL still has the test server's origin. It has to be
  // set before Run, after the fixture's constructor has set the ordinary address.
  setenv("VELMO_VM_URL", kRestrictedOrigin, /*overwrite=*/true);
  AddApp({.id = kApp, .engine = GetParam()});
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Run(kApp));
  ASSERT_TRUE(test::WaitUntil([&] { return PageLoads() == 1; }));
  // Loading within the blank page's deadline shows that the refusal itself released the app's
  // page, not the timer.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(kBlankPageDeadlineMs));
  EXPECT_TRUE(WaitToHear(kLoaded));
}

INSTANTIATE_TEST_SUITE_P(BothEngines, EngineRefusal, testing::Values("", "webkit"));

// The start-up monitor's records, "URL CODE" each, with the server's origin left out. Taking them
// uses up the report of the process.
std::vector<std::string> TakeStartUpRecords(const test::TestServer& server) {
  // A process gives its report once; the reset lets the tests take several.
  StartUpMonitor::ResetFirstReport();
  const RefPtr<IJsonParam> report = NewReportObject();
  StartUpMonitor::Instance().GetMonitorLog(StartUpMonitor::kName, 0, report.get());
  Dispatch* data = test::ReadObject(report->AsDispatch(), u"data");
  // The recorded URLs have no scheme, so it is dropped from the server's origin before the two are
  // compared.
  const std::string host = server.GetUrl("").substr(std::string_view("http://").size());
  std::vector<std::string> records;
  // The end of the array shows as a null element, and a report without data gives an empty list.
  for (size_t i = 0; data && test::ReadElement(data, i); ++i) {
    Dispatch* record = test::ReadElement(data, i);
    std::string url = platform::WideToUtf8(test::ReadText(record, u"url"));
    // For example, the server's host and port followed by "/blank.html", with the code 200,
    // becomes "/blank.html 200". A URL of another host stays whole.
    if (url.starts_with(host)) url.erase(0, host.size());
    records.push_back(url + " " + platform::WideToUtf8(test::ReadText(record, u"code")));
  }
  return records;
}

class StartUpRecords : public AppWindow, public testing::WithParamInterface<const char*> {};

// The blank page's browser is gone before the app's page has loaded; its request counts all the
// same, and so does one that the page's browser had not finished when it went.
TEST_P(StartUpRecords, TheBlankPageAndABrowserEndedInMidLoadAreRecorded) {
  // This picture's request never gets an answer, which keeps it unfinished until its browser goes.
  server_.Serve("/stalled.png", {.ending = test::Response::Ending::kSilent});
  AddApp({.id = kApp, .engine = GetParam(), .extra_script = "new Image().src = '/stalled.png';"});
  // Throws away what earlier tests in the process left in the monitor.
  TakeStartUpRecords(server_);
  ASSERT_TRUE(Run(kApp));
  ASSERT_TRUE(WaitToHear(kReady));
  ASSERT_TRUE(test::WaitUntil([&] { return RequestsFor("/stalled.png").size() == 1; }));
  // The page's process tells the runtime of its requests a while after it made them, in the order
  // it made them: once the request that followed the picture's is recorded, the picture's is known.
  // A report takes the records that it gives.
  std::vector<std::string> records;
  ASSERT_TRUE(test::WaitUntil([&] {
    // Appends, because a record taken in one round of the wait does not appear in the next.
    std::ranges::move(TakeStartUpRecords(server_), std::back_inserter(records));
    return std::ranges::any_of(records, [](const std::string& record) {
      return record.starts_with("/heard?") && record.find("ready") != std::string::npos;
    });
  }));
  window().OnClose(kCloseForExit);
  ASSERT_TRUE(test::WaitUntil([&] { return FindWindow(kApp) == nullptr; }));
  // Lets messages left over from the closing be handled before the last records are taken.
  test::DispatchQueuedMessages();
  std::ranges::move(TakeStartUpRecords(server_), std::back_inserter(records));
  EXPECT_THAT(records, Contains("/blank.html 200"));
  EXPECT_THAT(records, Contains(PagePath(kApp) + "?from=probe-pushparam=0&clienttoken=1 200"));
  // The unanswered request has an empty code, so its entry ends in the space that follows the URL.
  EXPECT_THAT(records, Contains("/stalled.png "));
}

INSTANTIATE_TEST_SUITE_P(BothEngines, StartUpRecords, testing::Values("", "webkit"));

TEST_F(AppWindow, SetWinSizeTellsThePageTheNewSizeOnceAndThePageFillsItsArea) {
  // The page collects the sizes it is told and gives them out when it hears of a connection, which
  // the test triggers once the window has settled. Two events would then read "700x500,700x500".
  AddApp({.id = kApp, .extra_script = R"(
    const sizes = [];
    velmo.addEvent(key, {eventName: 'window.resize'});
    velmo.onClientEvent(key, function (text) {
      const event = typeof text === 'string' ? JSON.parse(text) : text;
      if (event.cmd === 'window.resize') sizes.push(event.result.data.cx + 'x' + event.result.data.cy);
      if (event.cmd === 'system.netConnect') hear('resized=' + sizes.join());
    });
    // A hidden page has no rendering steps, which is where its own resize event fires.
    velmo.window.removeLoading(key);
    window.addEventListener('resize', function () { hear('inner=' + innerWidth + 'x' + innerHeight); });
    velmo.window.setWinSize(key, {cx: 700, cy: 500});
  )"});
  ASSERT_TRUE(Run(kApp));
  const auto geometry = [](const std::string& window) {
    return test::RunTool({"xdotool", "getwindowgeometry", "--shell", window});
  };
  std::string frame;
  ASSERT_TRUE(test::WaitUntil([&] {
    // Finds the frame by its title, "App " and the id, as the fixture's record names it. The
    // anchors keep other windows out of the result.
    frame = test::RunTool({"xdotool", "search", "--name", "^App 200002001$"});
    return !frame.empty() && geometry(frame).find("WIDTH=700\nHEIGHT=500") != std::string::npos;
  }));
  // The window manager answers in turn: once the window has its new place from it, whatever it
  // said about the size before has arrived too.
  test::RunTool({"xdotool", "windowmove", frame, "30", "40"});
  // The place is read from the runtime's own view of the window, which changes once the window
  // manager's answer has been handled.
  ASSERT_TRUE(test::WaitUntil([&] {
    return platform::GetWindowRect(run().frameWnd).origin() == platform::Point{30, 40};
  }));
  EXPECT_EQ(platform::GetWindowRect(run().frameWnd).size(), (platform::Size{700, 500}));

  // Makes the page tell its list of sizes; it could not have been complete any earlier.
  host_.SendEvent(u"NetConnect");
  EXPECT_TRUE(WaitToHear("200002001:resized=700x500"));
  const platform::Rect page = window().frame().page_rect();
  // The page's own inner size must equal the area the frame sets aside for it.
  EXPECT_TRUE(WaitToHear("200002001:inner=" + std::to_string(page.width()) + "x" +
                         std::to_string(page.height())));
  EXPECT_EQ(page.right, 700 - 2) << "the page reaches the frame's right border";
}

TEST_F(AppWindow, AnAppWithTabsOpensLinksInTabsThatCloseWithTheirBrowsers) {
  server_.Serve("/tab.html", {.body = test::MakeProbePage()});
  AddApp({.id = kApp, .multi_tab = true, .extra_script = "window.open('/tab.html');"});
  ASSERT_TRUE(Run(kApp));
  ASSERT_TRUE(test::WaitUntil([&] { return RequestsFor("/tab.html").size() == 1; }));
  // The blank page's browser had 1; the tab's is the next.
  constexpr BrowserId kTab = 2;
  ASSERT_TRUE(test::WaitUntil([&] { return window().current_browser() != nullptr; }));
  // The message carries first the browser being left and then the one to show, here from the main
  // browser to the tab.
  SendToWindow(kApp, kMsgActivateTab, kMainBrowserId, kTab);
  IVLBrowser* tab = window().current_browser();
  ASSERT_NE(tab, nullptr);
  SendToWindow(kApp, kMsgCloseTab, kTab, kMainBrowserId);
  // The old pointer is compared but not followed, since closing the tab ended its browser.
  EXPECT_NE(window().current_browser(), tab);
  EXPECT_NE(window().current_registry(), nullptr);
  // The last tab has no other to give way to, so it is named in both places.
  SendToWindow(kApp, kMsgCloseTab, kMainBrowserId, kMainBrowserId);
  EXPECT_EQ(window().current_browser(), nullptr);
  EXPECT_EQ(window().current_registry(), nullptr) << "no registry of a destroyed browser stays";
}

// Each tab starts without a history, whichever engine shows it.
class FreshTabs : public AppWindow, public testing::WithParamInterface<const char*> {};

TEST_P(FreshTabs, HaveNothingToGoBackToAndAnUntitledPageIsKnownByItsAddress) {
  server_.Serve("/untitled.html", {.body = "<!doctype html><p>No title"});
  AddApp({.id = kApp,
          .engine = GetParam(),
          .multi_tab = true,
          .extra_script = "window.open('/untitled.html');"});
  ASSERT_TRUE(Run(kApp));
  VLWebAppWinIMP& frame = window().frame();
  // The blank page's browser had 1; the tab's is the next.
  constexpr BrowserId kTab = 2;
  const std::u16string address = server_.GetWideUrl("/untitled.html");
  // Starts as null so that the failure message below can tell a tab that was never found from one
  // with the wrong text.
  TabButton* tab = nullptr;
  // The page has no title element, so the tab is expected to show the full address. The strip is
  // checked first, since it may not exist yet.
  ASSERT_TRUE(test::WaitUntil([&] {
    return frame.tab_strip() && frame.tab_strip()->FindTab(kTab, &tab) && tab->text == address;
  })) << "the tab is still called "
      << (tab ? platform::WideToUtf8(tab->text) : "nothing");
  test::DispatchQueuedMessages();
  // The tab that the page opened becomes the active one without a message from the test.
  EXPECT_EQ(frame.active_tab(), kTab);
  // The new tab has shown one page, so it has nowhere to go in either direction.
  EXPECT_EQ(frame.backward_button()->state(), kStateDisabled);
  EXPECT_EQ(frame.forward_button()->state(), kStateDisabled);
  // Goes through the frame's own window, unlike SendToWindow, which calls the app window directly.
  // It returns to the first tab, whose blank page must not count as a page to go back to.
  platform::SendMessage(run().frameWnd, kMsgActivateTab, kTab, kMainBrowserId);
  EXPECT_EQ(frame.backward_button()->state(), kStateDisabled) << "in the first tab too";
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FreshTabs, testing::Values("", "webkit"));

TEST_F(AppWindow, ASecondLaunchOfThePersonalCentreOpensATabWhosePageGetsTheKey) {
  // The personal centre's page has an address of its own, so the probe reports under
  // "velmo2app_mycenter" instead of the app's id.
  server_.Serve("/velmo2app_mycenter", {.body = test::MakeProbePage()});
  AddApp({.id = kPersonalCenterId});
  ASSERT_TRUE(Run(kPersonalCenterId));
  ASSERT_TRUE(WaitToHear("velmo2app_mycenter:ready"));
  // False means that no second window was made; the running one takes the launch and opens a tab.
  EXPECT_FALSE(Run(kPersonalCenterId, u"velmo_appstoreparam=10002"));
  // Both tabs tell the same text, so two entries are needed, and "ready" comes only after the page
  // has asked for its key.
  const auto ready = [&] {
    return std::ranges::count(Heard(), std::string("velmo2app_mycenter:ready"));
  };
  EXPECT_TRUE(test::WaitUntil([&] { return ready() == 2; })) << "the second tab's page has no key";
  const std::vector<test::Request> pages = RequestsFor("/velmo2app_mycenter");
  ASSERT_EQ(pages.size(), 2u);
  // The value in the launch line, 10002, reaches the page as "fuin".
  EXPECT_THAT(pages[1].query, HasSubstr("fuin=10002"));
  // Tokens are counted for each registry, so the second tab begins at 1 again where a shared count
  // would have given 2.
  EXPECT_THAT(pages[1].query, HasSubstr("&clienttoken=1")) << "the tab's own registry issued it";
}

TEST_F(AppWindow, ALinkOfAnAppWithoutTabsGoesThroughTheAppJumpService) {
  // The service refuses the jump, so the test ends with the question put to it and no other page
  // is opened.
  server_.Serve("/cgi-bin/app_jump",
                {.body = R"({"ec":0,"can_jump":0,"url":""})", .type = "application/json"});
  AddApp({.id = kApp, .extra_script = "window.open('http://elsewhere.localhost/');"});
  ASSERT_TRUE(Run(kApp));
  ASSERT_TRUE(test::WaitUntil([&] { return RequestsFor("/cgi-bin/app_jump").size() == 1; }));
  EXPECT_THAT(RequestsFor("/cgi-bin/app_jump")[0].query, HasSubstr("appid=200002001"));
}

TEST_F(AppWindow, ClosingTellsThePageOnlyWhenTheShellExits) {
  AddApp({.id = kApp});
  ASSERT_TRUE(Run(kApp));
  ASSERT_TRUE(WaitToHear(kReady));
  // A reason other than the exit's returns 0 and leaves the window as it was.
  EXPECT_EQ(window().OnClose(kCloseForExit + 1), 0);
  EXPECT_TRUE(platform::IsWindow(run().frameWnd));
  window().OnClose(kCloseForExit);
  // The page tells this through a call to the shell instead of a request, so it can still be read
  // once the page is gone.
  EXPECT_TRUE(WaitToHear("200002001:system.exit"));
  EXPECT_EQ(FindWindow(kApp), nullptr);
}

// The page's handler of "window.close" makes its calls while the window is going; the view waits
// for the whole handler, not just until its first call.
TEST_F(AppWindow, APageThatClosesItsWindowHearsItBeforeTheWindowGoes) {
  // "closing" is told by this handler alone, and the second call after it shows that the view did
  // not leave after the first. The timer lets the page's script finish before the window is asked
  // to close.
  AddApp({.id = kApp, .extra_script = R"(
    velmo.onClientEvent(key, function (text) {
      if (JSON.parse(text).cmd !== 'window.close') return;
      tellTheShell('closing');
      tellTheShell('window.close');
    });
    setTimeout(function () { velmo.window.close(); }, 0);
  )"});
  ASSERT_TRUE(Run(kApp));
  EXPECT_TRUE(test::WaitUntil([&] { return FindWindow(kApp) == nullptr; }));
  EXPECT_THAT(Heard(), testing::IsSupersetOf({"200002001:closing", "200002001:window.close"}));
}

// Opens a payment window from the app's page. The payment runs a modal loop inside the app's call,
// so a test that must act meanwhile does it from a timer.
class Payment : public AppWindow {
 protected:
  // A payment page that tells its opener, and then closes itself when asked to.
  void ServePayPage(bool then_close) {
    // Names the host that the payment page is served under, a different one from the app page's.
    // The app reads its settings later, so this comes before Run.
    setenv("VELMO_PAY_DOMAINS", "pay.localhost", /*overwrite=*/true);
    // The page tells its opener before it closes, as nothing could be sent from it afterwards.
    server_.Serve("/pay.html", {.body = std::string(R"(<!doctype html><script>
      window.external.velmo.window.notifyParent({type: 'pay', result: 'stateChange'});
      )") + (then_close ? "window.external.velmo.window.close();" : "") +
                                        "</script>"});
    const std::string pay_url = server_.GetUrl("/pay.html", "pay.localhost");
    AddApp({.id = kApp,
            .extra_script = "velmo.window.open(key, {url: '" + pay_url + "', type: 'pay'});"});
  }

  // Runs inside the payment's modal loop, as a command on the shell's standard input would.
  static void ExitOnceThePaymentIsUp(uintptr_t value, void* context) {
    auto& self = *static_cast<Payment*>(context);
    // The request for the payment page is the sign that its window is up; until then the timer
    // tries again at its next tick.
    if (self.RequestsFor("/pay.html").empty()) return;
    // Removed before the windows close, so that a message loop run during the closing cannot enter
    // this function again.
    platform::EraseTimerCallback(&ExitOnceThePaymentIsUp, value);
    WebAppFactory::Instance().CloseAllWebApps();
  }
};

TEST_F(Payment, APaymentWindowTellsItsOpenerWhereItWasAskedFor) {
  ServePayPage(/*then_close=*/true);
  ASSERT_TRUE(Run(kApp));
  // The page's "stateChange" of type "pay" reaches the opener as "payment.stateChange", one of the
  // events the probe subscribes to.
  EXPECT_TRUE(WaitToHear("200002001:payment.stateChange"));
  ASSERT_EQ(RequestsFor("/pay.html").size(), 1u);
  // The payment request names the app's own page as its referrer, which ties the payment to the
  // place it was opened from.
  EXPECT_THAT(RequestsFor("/pay.html")[0].headers["referer"], HasSubstr(PagePath(kApp)));
  // The payment page closed its own window and not its opener's.
  EXPECT_NE(FindWindow(kApp), nullptr);
}

TEST_F(Payment, ExitUnderThePaymentsModalLoopEndsBothWindows) {
  ServePayPage(/*then_close=*/false);
  ASSERT_TRUE(Run(kApp));
  // Polls every 20 ms and passes the fixture as context. It is set after Run and before the wait,
  // during which the page loads and the payment opens.
  platform::SetInterval(20, &ExitOnceThePaymentIsUp, this, 0);
  EXPECT_TRUE(test::WaitUntil([&] { return FindWindow(kApp) == nullptr; }));
  // Being closed from within the payment's loop does not cost the app's page its notice of the
  // exit.
  EXPECT_TRUE(WaitToHear("200002001:system.exit"));
}

}  // namespace
}  // namespace velmo
