// The app windows as the user and the shell meet them: the staged shell, its catalogue and real
// input, with pages that tell a test server what they hear.

#include <gmock/gmock.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>

#include "platform/base/geometry.h"
#include "platform/base/text.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop.h"
#include "tests/support/private_home.h"
#include "tests/support/test_server.h"
#include "tests/support/wait.h"
#include "tests/webapp/windows/app_window_fixture.h"

namespace velmo {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using platform::Point;

constexpr uint32_t kApp = 200002001;
constexpr char kVelmoId[] = "e2e-user@velmo.example";

class ShellEndToEnd : public testing::Test {
 protected:
  struct App {
    uint32_t id = kApp;
    bool multi_tab = false;
    std::string extra_script;
  };

  ShellEndToEnd() {
    const std::string base = server_.GetUrl("");
    for (const char* setting : {"VELMO_VM_URL", "VELMO_LOGIN_URL", "VELMO_KIX_LOGIN_URL",
                                "VELMO_APPSTORE_URL", "VELMO_APPSTORE_CGI_URL"}) {
      setenv(setting, base.c_str(), /*overwrite=*/true);
    }
    setenv("VELMO_PAY_DOMAINS", "pay.localhost", /*overwrite=*/true);
    server_.Serve("/blank.html", {.body = "<!doctype html><title>blank</title>"});
    server_.Serve("/heard", {.body = "", .type = "text/plain"});
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker's tracer dies while it stops the sanitized shell at its end, which then
    // ends with status 1. The runtime's leaks are checked by the tests that run it in-process.
    setenv("ASAN_OPTIONS", "detect_leaks=0", /*overwrite=*/true);
#endif
  }

  ~ShellEndToEnd() override {
    if (!HasFailure() || !shell_) return;
    std::fprintf(stderr, "The shell said:\n%s\nIts trace:\n", shell_->GetErrors().c_str());
    std::ifstream trace(trace_);
    for (std::string line; std::getline(trace, line);) std::fprintf(stderr, "%s\n", line.c_str());
  }

  // Starts the shell with one app in its catalogue, and the app.
  void Start(const App& app, const std::string& launch_line, bool online = true) {
    server_.Serve("/" + std::to_string(app.id) + "/vm.html",
                  {.body = test::MakeProbePage(app.extra_script)});
    const std::string catalog =
        std::string(R"({"account": 10001, "clientKey": "e2e-key", "velmoID": ")") + kVelmoId +
        R"(", "online": )" + (online ? "true" : "false") + R"(, "apps": [{"id": )" +
        std::to_string(app.id) + R"(, "name": "Probe", "runUrl": ")" +
        server_.GetUrl("/" + std::to_string(app.id) + "/index.html") + R"(", "multiTab": )" +
        (app.multi_tab ? "true" : "false") + "}]}";
    const auto catalog_path = test::WriteHomeFile("catalog.json", catalog);
    trace_ = test::GetHome() / "trace.jsonl";
    shell_ = std::make_unique<test::ChildProcess>(std::vector<std::string>{
        test::GetBinFolder() / "velmo-shell", "--catalog", catalog_path, "--trace", trace_,
        std::to_string(app.id), launch_line});
  }

  // What the pages told the server, and then what they told the shell, as its trace shows.
  std::vector<std::string> Heard() const {
    std::vector<std::string> heard;
    for (const test::Request& request : server_.GetRequests("/heard")) {
      heard.push_back(DecodeQuery(request.query));
    }
    std::ifstream trace(trace_);
    constexpr std::string_view kTold = R"({"api":"RunSettingCenter")";
    for (std::string line; std::getline(trace, line);) {
      if (!line.starts_with(kTold)) continue;
      const size_t start = line.find("[\"") + 2;
      heard.push_back(DecodeWideHex(line.substr(start, line.find('"', start) - start)));
    }
    return heard;
  }

  // A text element of the trace: UTF-16 in little-endian hex, with its terminator.
  static std::string DecodeWideHex(const std::string& hex) {
    std::u16string text;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
      const auto unit = static_cast<char16_t>(std::stoi(hex.substr(i + 2, 2) + hex.substr(i, 2),
                                                        nullptr, 16));
      if (unit == 0) break;
      text += unit;
    }
    return platform::WideToUtf8(text);
  }

  [[nodiscard]] bool WaitToHear(const std::string& what) {
    return test::WaitUntil([&] {
      for (const std::string& text : Heard()) {
        if (text == what) return true;
      }
      return false;
    });
  }

  size_t PageLoads(uint32_t app_id = kApp) const {
    return server_.GetRequests("/" + std::to_string(app_id) + "/vm.html").size();
  }

  void Tell(const std::string& command) { shell_->Write(command + "\n"); }

  static std::string DecodeQuery(const std::string& query) {
    std::string text;
    for (size_t i = 0; i < query.size(); ++i) {
      if (query[i] == '%' && i + 2 < query.size()) {
        text += static_cast<char>(std::stoi(query.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        text += query[i];
      }
    }
    return text;
  }

  // Where the connection-failure panel puts its retry button: beside the error icon, in a panel
  // centred on the page, which lies between the caption and the bottom bar.
  static Point FindRetryButton(const std::string& window) {
    const std::string geometry = test::RunTool({"xdotool", "getwindowgeometry", "--shell", window});
    auto value = [&](const std::string& name) {
      const size_t at = geometry.find(name + "=");
      return std::stoi(geometry.substr(at + name.size() + 1));
    };
    const int x = value("X"), y = value("Y"), width = value("WIDTH"), height = value("HEIGHT");
    constexpr int kCaption = 32, kBottomBar = 20, kEdge = 2;
    constexpr int kPanelWidth = 260, kPanelHeight = 80;
    const int page_top = kCaption, page_bottom = height - kEdge - kBottomBar;
    const int panel_left = kEdge + (width - 2 * kEdge - kPanelWidth) / 2;
    const int panel_top = page_top + (page_bottom - page_top - kPanelHeight) / 2;
    const int icon_width = ReadPictureWidth(test::GetBinFolder().parent_path() /
                                            "webappwin_res/ErrorIcon/icon_Error_big.png");
    return {x + panel_left + icon_width + 38 + 31, y + panel_top + 61};
  }

  // A PNG file says its width in the header's first field.
  static int ReadPictureWidth(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    return header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
  }

  // The first visible window whose name matches, or nothing.
  static std::string FindWindow(const std::string& name) {
    const std::string found =
        test::RunTool({"xdotool", "search", "--onlyvisible", "--name", name});
    return found.substr(0, found.find('\n'));
  }

  static std::vector<std::string> platform_split(const std::string& lines) {
    std::vector<std::string> items;
    for (size_t start = 0, end; start < lines.size(); start = end + 1) {
      end = lines.find('\n', start);
      if (end == lines.npos) end = lines.size();
      if (end > start) items.push_back(lines.substr(start, end - start));
    }
    return items;
  }

  // Ends the shell with "exit" and gives its status.
  std::optional<int> Exit() {
    Tell("exit");
    return shell_->WaitForExit();
  }

  test::TestServer server_;
  std::unique_ptr<test::ChildProcess> shell_;
  std::string trace_;
};

TEST_F(ShellEndToEnd, AnAppHearsThePlatformTakesKeysAndEndsWithTheShell) {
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
  EXPECT_EQ(PageLoads(), 1u) << "a relaunch activates the one window";

  Tell("event NetDisconnect");
  EXPECT_TRUE(WaitToHear("200002001:system.netDisconnect"));
  Tell("event NetConnect");
  EXPECT_TRUE(WaitToHear("200002001:system.netConnect"));

  test::RunTool({"xdotool", "key", "F5"});
  EXPECT_TRUE(test::WaitUntil([&] { return std::ranges::count(Heard(), "200002001:ready") == 2; }));
  EXPECT_EQ(PageLoads(), 2u);

  EXPECT_EQ(Exit(), 0) << shell_->GetErrors();
  EXPECT_TRUE(WaitToHear("200002001:system.exit"));
}

TEST_F(ShellEndToEnd, AnOfflineStartShowsThePanelAndItsRetryLoadsOnceTheNetworkIsBack) {
  Start({}, "", /*online=*/false);
  std::string window;
  ASSERT_TRUE(test::WaitUntil([&] {
    window = test::RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Probe$"});
    return !window.empty();
  }));
  window = window.substr(0, window.find('\n'));
  const Point retry = FindRetryButton(window);
  test::RunTool({"xdotool", "mousemove", std::to_string(retry.x), std::to_string(retry.y),
                 "click", "1"});
  test::DispatchQueuedMessages();
  EXPECT_EQ(PageLoads(), 0u) << "offline, retry only blinks";

  Tell("event NetConnect");
  // The event reaches the window in its own time; until it has, a click only blinks.
  bool loaded = false;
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
  Start({.extra_script = "setTimeout(function () { velmo.window.close(); }, 100);"}, "");
  ASSERT_TRUE(WaitToHear("200002001:ready"));
  EXPECT_EQ(shell_->WaitForExit(), 0) << "the last window has gone";
  EXPECT_THAT(test::RunTool({"xdotool", "search", "--name", "^Probe$"}), testing::IsEmpty());
}

TEST_F(ShellEndToEnd, TabsOpenAndClosingThemAllAsksFirst) {
  server_.Serve("/tab.html", {.body = "<!doctype html><title>Second</title><p>second tab"});
  Start({.multi_tab = true, .extra_script = "window.open('/tab.html');"}, "");
  ASSERT_TRUE(test::WaitUntil([&] { return !server_.GetRequests("/tab.html").empty(); }));
  const std::string window = FindWindow("^Probe$");
  ASSERT_FALSE(window.empty());
  // The caption's close button, at the right end of the caption.
  const std::string geometry = test::RunTool({"xdotool", "getwindowgeometry", "--shell", window});
  const auto value = [&](const std::string& name) {
    return std::stoi(geometry.substr(geometry.find(name + "=") + name.size() + 1));
  };
  const int close_x = value("X") + value("WIDTH") - 15, close_y = value("Y") + 16;
  test::RunTool({"xdotool", "mousemove", std::to_string(close_x), std::to_string(close_y),
                 "click", "1"});
  EXPECT_TRUE(test::WaitUntil([&] { return !FindWindow("应用退出").empty(); }))
      << "two tabs are not closed without asking";
  EXPECT_FALSE(FindWindow("^Probe$").empty());
  // The shell's exit reaches the runtime under the confirmation's modal loop.
  EXPECT_EQ(Exit(), 0) << shell_->GetErrors();
}

TEST_F(ShellEndToEnd, ALinkGoesThroughTheAppJumpService) {
  server_.Serve("/cgi-bin/app_jump",
                {.body = R"({"ec":0,"can_jump":0,"url":""})", .type = "application/json"});
  Start({.extra_script = "window.open('http://elsewhere.localhost/');"}, "");
  ASSERT_TRUE(test::WaitUntil([&] { return !server_.GetRequests("/cgi-bin/app_jump").empty(); }));
  const std::string query = server_.GetRequests("/cgi-bin/app_jump")[0].query;
  EXPECT_THAT(query, HasSubstr("terminal=1&source=2&appid=200002001&url=http%3A%2F%2Felsewhere"));
  EXPECT_THAT(query, HasSubstr("&can_jump=0"));
  EXPECT_EQ(Exit(), 0) << shell_->GetErrors();
}

TEST_F(ShellEndToEnd, APaymentTellsItsOpener) {
  server_.Serve("/pay.html", {.body = R"(<!doctype html><title>Pay</title><script>
    window.external.velmo.window.notifyParent({type: 'pay', result: 'stateChange'});
    window.external.velmo.window.close();
  </script>)"});
  const std::string pay_url = server_.GetUrl("/pay.html", "pay.localhost");
  Start({.extra_script = "velmo.window.open(key, {url: '" + pay_url + "', type: 'pay'});"}, "");
  EXPECT_TRUE(WaitToHear("200002001:payment.stateChange"));
  EXPECT_EQ(Exit(), 0) << shell_->GetErrors();
}

TEST_F(ShellEndToEnd, EscapeInThePageLeavesFullScreenAndNoProcessOutlivesTheShell) {
  Start({.extra_script = "velmo.window.fullScreen(key);"}, "");
  ASSERT_TRUE(WaitToHear("200002001:ready"));
  const std::string window = FindWindow("^Probe$");
  const auto width = [&] {
    const std::string geometry =
        test::RunTool({"xdotool", "getwindowgeometry", "--shell", window});
    return std::stoi(geometry.substr(geometry.find("WIDTH=") + 6));
  };
  ASSERT_TRUE(test::WaitUntil([&] { return width() >= test::kDesktopSize.width; }));
  test::RunTool({"xdotool", "key", "Escape"});
  EXPECT_TRUE(test::WaitUntil([&] { return width() < test::kDesktopSize.width; }));

  const std::string children = test::RunTool({"pgrep", "-P", std::to_string(shell_->pid())});
  ASSERT_FALSE(children.empty()) << "the engine runs in processes of its own";
  EXPECT_EQ(Exit(), 0) << shell_->GetErrors();
  for (const std::string& child : platform_split(children)) {
    EXPECT_TRUE(test::WaitUntil([&] { return kill(std::stoi(child), 0) != 0; })) << child;
  }
}

}  // namespace
}  // namespace velmo
