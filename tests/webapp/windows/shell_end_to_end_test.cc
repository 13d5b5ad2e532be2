// The app windows as the user and the shell meet them: the staged shell, its catalogue and real
// input, with pages that tell a test server what they hear.

#include <gmock/gmock.h>

#include <signal.h>

#include <algorithm>

#include "tests/support/child_process.h"
#include "tests/support/desktop.h"
#include "tests/support/wait.h"
#include "tests/webapp/windows/shell_fixture.h"

namespace velmo {
namespace {

using platform::Point;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

using test::ShellEndToEnd;

constexpr uint32_t kApp = test::kShellApp;
constexpr const char* kVelmoId = test::kShellVelmoId;

TEST_F(ShellEndToEnd, AnAppHearsThePlatformTakesKeysAndEndsWithTheShell) {
  // The page subscribes before it shares, so that it hears the event its own call raises.
  Start({.extra_script = "velmo.addEvent(key, {eventName: 'system.shareApp'});"
                         "velmo.system.shareApp(key, {title: 'Probe', content: 'hello'});"},
        "pushParam=hello");
  ASSERT_TRUE(WaitToHear("200002001:ready")) << shell_->GetErrors();
  const std::vector<test::Request> blank = server_.GetRequests("/blank.html");
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_TRUE(WaitToHear("200002001:push=hello"));
  EXPECT_TRUE(WaitToHear(std::string("200002001:id=") + kVelmoId));
  EXPECT_TRUE(WaitToHear("200002001:system.shareApp"));

  Tell("run 200002001 pushParam=again");
  EXPECT_TRUE(WaitToHear("200002001:push=again"));
  // The new parameter was heard without a second request, so it went to the page already loaded.
  EXPECT_EQ(PageLoads(), 1u) << "a relaunch activates the one window";

  Tell("event NetDisconnect");
  EXPECT_TRUE(WaitToHear("200002001:system.netDisconnect"));
  Tell("event NetConnect");
  EXPECT_TRUE(WaitToHear("200002001:system.netConnect"));

  test::RunTool({"xdotool", "key", "F5"});
  // The reloaded page runs its script again and reports ready a second time. Waiting for the text
  // alone would succeed at once on the first report, so the reports are counted.
  EXPECT_TRUE(test::WaitUntil([&] { return std::ranges::count(Heard(), "200002001:ready") == 2; }));
  EXPECT_EQ(PageLoads(), 2u);

  EXPECT_EQ(Exit(), 0) << shell_->GetErrors();
  // What the pages said is kept by the test server, so it can still be read after the shell has
  // ended.
  EXPECT_TRUE(WaitToHear("200002001:system.exit"));
}

TEST_F(ShellEndToEnd, AnOfflineStartShowsThePanelAndItsRetryLoadsOnceTheNetworkIsBack) {
  Start({}, "", /*online=*/false);
  std::string window;
  // Offline no page loads and none reports ready, so the visible window is the sign to wait for.
  ASSERT_TRUE(test::WaitUntil([&] {
    window = test::RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Probe$"});
    return !window.empty();
  }));
  // xdotool prints one window id per line; the first is used, and a single id without a line break
  // is kept whole.
  window = window.substr(0, window.find('\n'));
  // The position is found once and serves the later clicks too, which relies on the window staying
  // where it is.
  const Point retry = FindRetryButton(window);
  test::RunTool({"xdotool", "mousemove", std::to_string(retry.x), std::to_string(retry.y),
                 "click", "1"});
  test::DispatchQueuedMessages();
  EXPECT_EQ(PageLoads(), 0u) << "offline, retry only blinks";

  Tell("event NetConnect");
  // The event reaches the window in its own time; until it has, a click only blinks.
  bool loaded = false;
  // Up to ten clicks, each given one second to bring a request, and none after the first load.
  for (int click = 0; click < 10 && !loaded; ++click) {
    test::RunTool({"xdotool", "mousemove", std::to_string(retry.x), std::to_string(retry.y),
                   "click", "1"});
    loaded = test::WaitUntil([&] { return PageLoads() > 0; }, std::chrono::seconds(1));
  }
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(WaitToHear("200002001:loaded"));
  EXPECT_EQ(Exit(), 0) << shell_->GetErrors();
}

TEST_F(ShellEndToEnd, APageThatClosesItsWindowEndsTheShell) {
  // The delay lets the page report ready before it closes its window.
  Start({.extra_script = "setTimeout(function () { velmo.window.close(); }, 100);"}, "");
  ASSERT_TRUE(WaitToHear("200002001:ready"));
  // No exit command is sent here; the shell ends by itself with status 0.
  EXPECT_EQ(shell_->WaitForExit(), 0) << "the last window has gone";
  EXPECT_THAT(Heard(), Contains("200002001:window.close")) << "before its window went";
  EXPECT_THAT(test::RunTool({"xdotool", "search", "--name", "^Probe$"}), testing::IsEmpty());
}

TEST_F(ShellEndToEnd, TabsOpenAndClosingThemAllAsksFirst) {
  server_.Serve("/tab.html", {.body = "<!doctype html><title>Second</title><p>second tab"});
  Start({.multi_tab = true, .extra_script = "window.open('/tab.html');"}, "");
  // The request for the second page shows that the tab has been opened, so the window holds two
  // tabs when its close button is clicked.
  ASSERT_TRUE(test::WaitUntil([&] { return !server_.GetRequests("/tab.html").empty(); }));
  const std::string window = FindWindow("^Probe$");
  ASSERT_FALSE(window.empty());
  // The caption's close button, at the right end of the caption.
  const platform::Rect frame = GetWindowRect(window);
  // Measured from the frame's top right corner: with right at 1000 and top at 50, the click lands
  // at 985, 66.
  const int close_x = frame.right - 15, close_y = frame.top + 16;
  test::RunTool({"xdotool", "mousemove", std::to_string(close_x), std::to_string(close_y),
                 "click", "1"});
  EXPECT_TRUE(test::WaitUntil([&] { return !FindWindow("应用退出").empty(); }))
      << "two tabs are not closed without asking";
  // The window stays open while the question is unanswered.
  EXPECT_FALSE(FindWindow("^Probe$").empty());
  // The shell's exit reaches the runtime under the confirmation's modal loop.
  ExpectCleanExit();
}

TEST_F(ShellEndToEnd, ALinkGoesThroughTheAppJumpService) {
  // The service answers that the jump is not allowed and offers no other address; the test looks
  // only at what it was asked.
  server_.Serve("/cgi-bin/app_jump",
                {.body = R"({"ec":0,"can_jump":0,"url":""})", .type = "application/json"});
  // The host differs from the one that serves the app's page.
  Start({.extra_script = "window.open('http://elsewhere.localhost/');"}, "");
  ASSERT_TRUE(test::WaitUntil([&] { return !server_.GetRequests("/cgi-bin/app_jump").empty(); }));
  const std::string query = server_.GetRequests("/cgi-bin/app_jump")[0].query;
  EXPECT_THAT(query, HasSubstr("terminal=1&source=2&appid=200002001&url=http%3A%2F%2Felsewhere"));
  EXPECT_THAT(query, HasSubstr("&can_jump=0"));
  EXPECT_EQ(Exit(), 0) << shell_->GetErrors();
}

TEST_F(ShellEndToEnd, APaymentTellsItsOpener) {
  // The payment page notifies its opener first and closes afterwards, since closing takes away the
  // page that has to send the message.
  server_.Serve("/pay.html", {.body = R"(<!doctype html><title>Pay</title><script>
    window.external.velmo.window.notifyParent({type: 'pay', result: 'stateChange'});
    window.external.velmo.window.close();
  </script>)"});
  // The same server under another host name, which makes the payment page a different origin from
  // its opener.
  const std::string pay_url = server_.GetUrl("/pay.html", "pay.localhost");
  Start({.extra_script = "velmo.window.open(key, {url: '" + pay_url + "', type: 'pay'});"}, "");
  // The opener hears the type "pay" and the result "stateChange" joined into one event name.
  EXPECT_TRUE(WaitToHear("200002001:payment.stateChange"));
  EXPECT_EQ(Exit(), 0) << shell_->GetErrors();
}

TEST_F(ShellEndToEnd, EscapeInThePageLeavesFullScreenAndNoProcessOutlivesTheShell) {
  Start({.extra_script = "velmo.window.fullScreen(key);"}, "");
  ASSERT_TRUE(WaitToHear("200002001:ready"));
  const std::string window = FindWindow("^Probe$");
  // Measures the window afresh on each call, so that the waits below see it grow and shrink.
  const auto width = [&] { return GetWindowRect(window).width(); };
  // Full screen must be reached before Escape is pressed; otherwise the narrower width checked
  // next would already hold and prove nothing.
  ASSERT_TRUE(test::WaitUntil([&] { return width() >= test::kDesktopSize.width; }));
  test::RunTool({"xdotool", "key", "Escape"});
  EXPECT_TRUE(test::WaitUntil([&] { return width() < test::kDesktopSize.width; }));

  // The children are listed while the shell is alive, because once it has ended they no longer
  // count as its children and pgrep would not find them.
  const std::string children = test::RunTool({"pgrep", "-P", std::to_string(shell_->pid())});
  ASSERT_FALSE(children.empty()) << "the engine runs in processes of its own";
  EXPECT_EQ(Exit(), 0) << shell_->GetErrors();
  for (const std::string& child : SplitLines(children)) {
    // Signal 0 delivers nothing and only asks whether the process exists; a result other than 0 is
    // taken as gone. The wait allows for children that end a little after the shell.
    EXPECT_TRUE(test::WaitUntil([&] { return kill(std::stoi(child), 0) != 0; })) << child;
  }
}

}  // namespace
}  // namespace velmo
