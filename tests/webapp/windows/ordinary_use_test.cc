// A user's round of the demo site, from the first window to the shell's exit, watched for what the
// toolkit and its libraries print.

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "sdk/inc/run_info.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop.h"
#include "tests/support/wait.h"
#include "tests/webapp/windows/shell_fixture.h"

namespace velmo {
namespace {

using test::RunTool;
using test::WaitUntil;

constexpr uint32_t kHello = 200002001;
constexpr uint32_t kTabs = 200002003;
// What marks a line of the toolkit's or its libraries' own.
constexpr const char* kToolkitMarks[] = {"CRITICAL", "WARNING", "Gtk-", "GLib-"};

class OrdinaryUse : public test::ShellEndToEnd {
 protected:
  OrdinaryUse() {
    // What the toolkit prints is the subject here, so nothing is made fatal.
    unsetenv("G_DEBUG");
    // The private desktop has no message bus, like a plain X desktop. The address that says so to
    // the runtime's own process means nothing to the engine's sandbox, whose proxy would complain.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  // Each load of an app's page, tabs included, is in the shell's log.
  size_t CountLoads(uint32_t app_id) const {
    const std::string errors = shell_->GetErrors();
    const std::string line = "LoadingComplete: " + std::to_string(app_id) + '\n';
    size_t count = 0;
    for (size_t at = errors.find(line); at != errors.npos; at = errors.find(line, at + 1)) ++count;
    return count;
  }

  [[nodiscard]] bool WaitForLoads(uint32_t app_id, size_t count) {
    return WaitUntil([&] { return CountLoads(app_id) >= count; });
  }

  static std::string ListVisibleWindows() {
    return RunTool({"xdotool", "search", "--onlyvisible", "--name", ""});
  }

  static void Click(int x, int y) {
    RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }

  // With the caption's close button, at its right end.
  [[nodiscard]] static bool CloseWindow(const std::string& name) {
    const platform::Rect frame = GetWindowRect(FindWindow(name));
    Click(frame.right - 15, frame.top + 16);
    return WaitUntil([&] { return FindWindow(name).empty(); });
  }
};

TEST_F(OrdinaryUse, PrintsNothingFromTheToolkit) {
  StartDemo();
  ASSERT_TRUE(WaitForLoads(kAppStoreId, 1));

  // An app with tabs: the first link of its page opens another.
  Tell("run " + std::to_string(kTabs));
  ASSERT_TRUE(WaitForLoads(kTabs, 1));
  const platform::Rect tabs = GetWindowRect(FindWindow("^Tabs$"));
  Click(tabs.left + tabs.width() / 2, tabs.bottom - 60);
  RunTool({"xdotool", "key", "Tab", "key", "Return"});
  EXPECT_TRUE(WaitForLoads(kTabs, 2)) << "no second tab";

  // An app's feedback menu, at the bottom bar's right end, and then its full screen, whose
  // caption button lies left of minimise, maximise and close.
  Tell("run " + std::to_string(kHello));
  ASSERT_TRUE(WaitForLoads(kHello, 1));
  const std::string hello = FindWindow("^Hello$");
  const platform::Rect frame = GetWindowRect(hello);
  const std::string before = ListVisibleWindows();
  Click(frame.right - 174, frame.bottom - 11);
  EXPECT_TRUE(WaitUntil([&] { return ListVisibleWindows() != before; })) << "no menu";
  // Moving away from the button closes the menu.
  RunTool(
      {"xdotool", "mousemove", std::to_string(frame.left + 100), std::to_string(frame.top + 100)});
  EXPECT_TRUE(WaitUntil([&] { return ListVisibleWindows() == before; })) << "the menu stays";
  Click(frame.right - 116, frame.top + 16);
  EXPECT_TRUE(WaitUntil([&] { return GetWindowRect(hello).width() >= test::kDesktopSize.width; }));
  Click(test::kDesktopSize.width / 2, test::kDesktopSize.height / 2);
  RunTool({"xdotool", "key", "Escape"});
  EXPECT_TRUE(WaitUntil([&] { return GetWindowRect(hello).width() < test::kDesktopSize.width; }));
  EXPECT_TRUE(CloseWindow("^Hello$"));

  Tell("run " + std::to_string(kWallpaperStoreId));
  EXPECT_TRUE(WaitForLoads(kWallpaperStoreId, 1));
  EXPECT_TRUE(CloseWindow("^精美壁纸$"));
  // The store and the app with two tabs are left to the shell's exit.
  EXPECT_EQ(Exit(), 0);

  for (const std::string& line : SplitLines(shell_->GetErrors())) {
    if (std::ranges::any_of(kToolkitMarks,
                            [&](const char* mark) { return line.find(mark) != line.npos; })) {
      ADD_FAILURE() << "The shell printed: " << line;
    }
  }
}

}  // namespace
}  // namespace velmo
