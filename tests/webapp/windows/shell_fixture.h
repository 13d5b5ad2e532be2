#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "tests/support/child_process.h"
#include "tests/support/test_server.h"

namespace velmo::test {

inline constexpr uint32_t kShellApp = 200002001;
inline constexpr char kShellVelmoId[] = "e2e-user@velmo.example";

// The staged shell with a catalogue of its own, or with the demo site, and pages that tell the test
// server what they hear. The platform's sites are all on that server.
class ShellEndToEnd : public testing::Test {
 protected:
  struct App {
    uint32_t id = kShellApp;
    bool multi_tab = false;
    std::string extra_script;
    Response::Ending page_ending = Response::Ending::kWhole;
  };

  ShellEndToEnd();
  ~ShellEndToEnd() override;

  // Starts the shell with one app in its catalogue, and the app.
  void Start(const App& app, const std::string& launch_line, bool online = true);
  // Starts the shell as a user would: it serves its demo site and opens the app store there.
  void StartDemo();

  // What the pages told the server, and then what they told the shell, as its trace shows.
  std::vector<std::string> Heard() const;
  [[nodiscard]] bool WaitToHear(const std::string& what);
  size_t PageLoads(uint32_t app_id = kShellApp) const;
  // The trace's lines for one host call.
  std::vector<std::string> Traced(const std::string& api) const;

  void Tell(const std::string& command);

  // Ends the shell with "exit" and gives its status.
  std::optional<int> Exit();
  // Ends it with "exit" and expects what every ending owes: soon, with status 0, no sanitizer's
  // report, and none of the engine's processes left behind.
  void ExpectCleanExit();

  // A text element of the trace: UTF-16 in little-endian hex, with its terminator.
  static std::string DecodeWideHex(const std::string& hex);
  static std::string DecodeQuery(const std::string& query);

  // Where the connection-failure panel puts its retry button.
  static platform::Point FindRetryButton(const std::string& window);
  // A PNG file says its width in the header's first field.
  static int ReadPictureWidth(const std::string& path);
  // The first visible window whose name matches, or nothing.
  static std::string FindWindow(const std::string& name);
  static platform::Rect GetWindowRect(const std::string& window);
  static std::vector<std::string> SplitLines(const std::string& lines);

  TestServer server_;
  std::unique_ptr<ChildProcess> shell_;
  std::string trace_;
};

}  // namespace velmo::test
