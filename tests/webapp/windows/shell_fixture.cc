/*
 * Runs the shell as a child process against a local test server and judges it from outside: by the
 * requests the server receives, the trace the shell writes, its windows and its exit. The
 * constructor points the shell's site settings at server_, and only then may Start or StartDemo
 * launch shell_. Calls that write to the shell or wait for its end need one of these first. Heard
 * joins what pages sent to /heard with host calls read back from trace_, and the waiting methods
 * poll such readings until they match.
 */
#include "tests/webapp/windows/shell_fixture.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/base/text.h"
#include "tests/support/private_home.h"
#include "tests/support/wait.h"
#include "tests/webapp/windows/app_window_fixture.h"

namespace velmo::test {
namespace {

// Lies below the runtime's five-second wait for a silent page, so an exit that sits out that wait
// fails.
constexpr std::chrono::seconds kPromptExit(3);

}  // namespace

ShellEndToEnd::ShellEndToEnd() {
  // The server is a member and so is already built here; its address goes into the environment
  // before a shell is started.
  const std::string base = server_.GetUrl("");
  for (const char* setting :
       {"VELMO_VM_URL", "VELMO_LOGIN_URL", "VELMO_KIX_LOGIN_URL", "VELMO_APPSTORE_URL",
        "VELMO_APPSTORE_CGI_URL", "VELMO_MODULE_PAGES_URL", "VELMO_WALLPAPER_IMAGE_URL"}) {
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

// Speaks only when a test failed after a launch. The members outlive this body, and shell_ is then
// destroyed before server_, which is declared ahead of it.
ShellEndToEnd::~ShellEndToEnd() {
  if (!HasFailure() || !shell_) return;
  std::fprintf(stderr, "The shell said:\n%s\nIts trace:\n", shell_->GetErrors().c_str());
  std::ifstream trace(trace_);
  for (std::string line; std::getline(trace, line);) std::fprintf(stderr, "%s\n", line.c_str());
}

void ShellEndToEnd::Start(const App& app, const std::string& launch_line, bool online) {
  // The page is served as vm.html although the catalogue below names index.html, because the shell
  // opens an app through its VM page. PageLoads counts requests for this same path.
  server_.Serve("/" + std::to_string(app.id) + "/vm.html",
                {.body = MakeProbePage(app.extra_script), .ending = app.page_ending});
  // The values are pasted into the JSON without escaping, so they must hold no quotes or
  // backslashes. The app's id appears both in its entry and in its address.
  const std::string catalog =
      std::string(R"({"account": 10001, "clientKey": "e2e-key", "velmoID": ")") + kShellVelmoId +
      R"(", "online": )" + (online ? "true" : "false") + R"(, "apps": [{"id": )" +
      std::to_string(app.id) + R"(, "name": "Probe", "runUrl": ")" +
      server_.GetUrl("/" + std::to_string(app.id) + "/index.html") + R"(", "multiTab": )" +
      (app.multi_tab ? "true" : "false") + "}]}";
  const auto catalog_path = WriteHomeFile("catalog.json", catalog);
  trace_ = GetHome() / "trace.jsonl";
  // The options come first, then the app's id and the launch line, which is passed as an argument
  // of its own even when empty.
  shell_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{GetBinFolder() / "velmo-shell", "--catalog", catalog_path, "--trace",
                               trace_, std::to_string(app.id), launch_line});
}

void ShellEndToEnd::StartDemo() {
  trace_ = GetHome() / "trace.jsonl";
  shell_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{GetBinFolder() / "velmo-shell", "--trace", trace_});
}

// The order is by source, not by time: a report in the trace comes after the server's, even if it
// was made earlier.
std::vector<std::string> ShellEndToEnd::Heard() const {
  std::vector<std::string> heard;
  for (const Request& request : server_.GetRequests("/heard")) {
    heard.push_back(DecodeQuery(request.query));
  }
  for (const std::string& line : Traced("RunSettingCenter")) {
    // The text is the first quoted element of the call's argument list: the search skips the two
    // characters of the opening bracket and quote and stops at the next quote.
    const size_t start = line.find("[\"") + 2;
    heard.push_back(DecodeWideHex(line.substr(start, line.find('"', start) - start)));
  }
  return heard;
}

// Needs the whole text to be equal. Each poll reads everything again, so a report made before the
// call counts as well.
bool ShellEndToEnd::WaitToHear(const std::string& what) {
  return WaitUntil([&] {
    for (const std::string& text : Heard()) {
      if (text == what) return true;
    }
    return false;
  });
}

size_t ShellEndToEnd::PageLoads(uint32_t app_id) const {
  return server_.GetRequests("/" + std::to_string(app_id) + "/vm.html").size();
}

std::vector<std::string> ShellEndToEnd::Traced(const std::string& api) const {
  std::vector<std::string> lines;
  // The closing quote belongs to the prefix, so a call whose name merely begins with this one is
  // not taken.
  const std::string start = R"({"api":")" + api + '"';
  std::ifstream trace(trace_);
  for (std::string line; std::getline(trace, line);) {
    if (line.starts_with(start)) lines.push_back(line);
  }
  return lines;
}

void ShellEndToEnd::Tell(const std::string& command) { shell_->Write(command + "\n"); }

std::optional<int> ShellEndToEnd::Exit() {
  Tell("exit");
  return shell_->WaitForExit();
}

void ShellEndToEnd::ExpectCleanExit() {
  // The children must be listed while the shell lives, since an orphan gets another parent and
  // could no longer be found by this one.
  const std::string children = RunTool({"pgrep", "-P", std::to_string(shell_->pid())});
  EXPECT_FALSE(children.empty()) << "the engine runs in processes of its own";
  const auto asked = std::chrono::steady_clock::now();
  // An empty status is unequal to 0 and so fails as well.
  EXPECT_EQ(Exit(), 0);
  // The runtime waits for a page that does not answer up to five seconds; one that does answer
  // keeps nothing waiting.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, kPromptExit);
  EXPECT_EQ(shell_->GetErrors().find("Sanitizer"), std::string::npos);
  EXPECT_EQ(shell_->GetErrors().find("runtime error"), std::string::npos);
  for (const std::string& child : SplitLines(children)) {
    // Signal 0 delivers nothing and only asks whether the process exists. The engine's processes
    // may end a little after the shell, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return kill(std::stoi(child), 0) != 0; }))
        << "process " << child << " outlived the shell";
  }
}

std::string ShellEndToEnd::DecodeWideHex(const std::string& hex) {
  std::u16string text;
  // Four digits make one unit, low byte first: "604F" is read as 0x4F60. The zero unit ends the
  // text, and fewer than four digits left over are ignored.
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
    const auto unit =
        static_cast<char16_t>(std::stoi(hex.substr(i + 2, 2) + hex.substr(i, 2), nullptr, 16));
    if (unit == 0) break;
    text += unit;
  }
  return platform::WideToUtf8(text);
}

std::string ShellEndToEnd::DecodeQuery(const std::string& query) {
  std::string text;
  for (size_t i = 0; i < query.size(); ++i) {
    // An escape needs two characters after the percent sign; "a%3Ab" gives "a:b". A plus sign
    // stays a plus.
    if (query[i] == '%' && i + 2 < query.size()) {
      text += static_cast<char>(std::stoi(query.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      text += query[i];
    }
  }
  return text;
}

// Beside the error icon, in a panel centred on the page, which lies between the caption and the
// bottom bar.
platform::Point ShellEndToEnd::FindRetryButton(const std::string& window) {
  const platform::Rect frame = GetWindowRect(window);
  constexpr int kCaption = 32, kBottomBar = 20, kEdge = 2;
  constexpr int kPanelWidth = 260, kPanelHeight = 80;
  // In a window of 1000 by 600 the page runs from 32 to 578, so the panel's left is 2 + 736 / 2 =
  // 370 and its top 32 + 466 / 2 = 265. The button is then clicked 326 below the window's top.
  const int page_top = kCaption, page_bottom = frame.height() - kEdge - kBottomBar;
  const int panel_left = kEdge + (frame.width() - 2 * kEdge - kPanelWidth) / 2;
  const int panel_top = page_top + (page_bottom - page_top - kPanelHeight) / 2;
  const int icon_width =
      ReadPictureWidth(GetBinFolder().parent_path() / "webappwin_res/ErrorIcon/icon_Error_big.png");
  return {frame.left + panel_left + icon_width + 38 + 31, frame.top + panel_top + 61};
}

int ShellEndToEnd::ReadPictureWidth(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char header[24] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  // The width is big-endian and follows the 8-byte signature and the chunk's length and type: 00
  // 00 01 04 is 260. An unreadable file leaves the zeros and gives 0.
  return header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
}

std::string ShellEndToEnd::FindWindow(const std::string& name) {
  const std::string found = RunTool({"xdotool", "search", "--onlyvisible", "--name", name});
  // The tool prints one window per line. Without a match the result is empty, which callers test
  // for.
  return found.substr(0, found.find('\n'));
}

platform::Rect ShellEndToEnd::GetWindowRect(const std::string& window) {
  const std::string geometry = RunTool({"xdotool", "getwindowgeometry", "--shell", window});
  const auto value = [&](const std::string& name) {
    const size_t at = geometry.find(name + "=");
    // The number ends at the line's end, where stoi stops; a missing name counts as 0.
    return at == geometry.npos ? 0 : std::stoi(geometry.substr(at + name.size() + 1));
  };
  return platform::Rect::At({value("X"), value("Y")}, {value("WIDTH"), value("HEIGHT")});
}

std::vector<std::string> ShellEndToEnd::SplitLines(const std::string& lines) {
  std::vector<std::string> items;
  // Blank lines are dropped and a last line needs no line feed: "12\n\n34" gives "12" and "34".
  for (size_t start = 0, end; start < lines.size(); start = end + 1) {
    end = lines.find('\n', start);
    if (end == lines.npos) end = lines.size();
    if (end > start) items.push_back(lines.substr(start, end - start));
  }
  return items;
}

}  // namespace velmo::test
