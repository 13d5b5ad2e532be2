#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>

#include "tests/support/child_process.h"
#include "tests/support/private_home.h"
#include "tests/support/test_server.h"
#include "tests/support/wait.h"

namespace velmo {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kCatalog = R"({"account": 10001, "apps": [{"id": 200002001}]})";

class ShellLoop : public testing::Test {
 protected:
  void Start(std::vector<std::string> arguments, std::string_view catalog = kCatalog) {
    arguments.insert(arguments.begin(),
                     {"--catalog", test::WriteHomeFile("catalog.json", catalog).string()});
    StartWithout(arguments);
  }

  // Without a catalogue the shell serves its demo site.
  void StartWithout(std::vector<std::string> arguments) {
    // Once the engine has run in it, the shell's exit crashes GCC 12's leak checker, which reads a
    // dynamic TLS block of one of the engine's threads that no longer holds one. The memory checks
    // stay on. This can go with a compiler whose leak checker survives it.
    std::vector<std::string> command = {"env", "LSAN_OPTIONS=detect_leaks=0",
                                        test::GetBinFolder() / "velmo-shell", "--trace", trace_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    shell_ = std::make_unique<test::ChildProcess>(command);
  }

  bool WaitForCall(std::string_view api) {
    const std::string start = R"({"api":")" + std::string(api) + '"';
    return test::WaitUntil([&] {
      return std::ranges::any_of(ReadTrace(),
                                 [&](const std::string& line) { return line.starts_with(start); });
    });
  }

  std::vector<std::string> ReadTrace() const {
    std::ifstream file(trace_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  bool WaitForTrace(const std::string& line) {
    return test::WaitUntil([&] { return std::ranges::count(ReadTrace(), line) > 0; });
  }

  bool WaitForErrors(const std::string& text) {
    return test::WaitUntil([&] {
             return shell_->GetErrors().find(text) != std::string::npos || shell_->GetExitStatus();
           }) &&
           shell_->GetErrors().find(text) != std::string::npos;
  }

  const std::string trace_ = test::GetHome() / "trace.jsonl";
  std::unique_ptr<test::ChildProcess> shell_;
};

TEST_F(ShellLoop, CommandsRunInTurnAndExitEndsWithStatusZero) {
  Start({});
  shell_->Write("run 200002001 startSource=test\n");
  ASSERT_TRUE(WaitForTrace(R"({"api":"QueryAppInfoEx","classId":1,"elements":["d1c9eb0b"]})"))
      << shell_->GetErrors();
  shell_->Write("teleport 7\nevent NetConnect 7 maybe\n");
  ASSERT_TRUE(WaitForErrors("\"maybe\" is neither a number nor true or false"));
  EXPECT_THAT(shell_->GetErrors(), HasSubstr("velmo-shell: \"teleport 7\" is no command"));
  shell_->Write("exit\n");
  EXPECT_EQ(shell_->WaitForExit(), 0) << shell_->GetErrors();
}

TEST_F(ShellLoop, TheEndOfInputChangesNothingAndASignalEndsWithStatusZero) {
  for (const auto& [signal, name] : {std::pair(SIGTERM, "SIGTERM"), std::pair(SIGINT, "SIGINT")}) {
    Start({});
    shell_->CloseInput();
    ASSERT_TRUE(WaitForErrors("Standard input has ended")) << shell_->GetErrors();
    kill(shell_->pid(), signal);
    EXPECT_EQ(shell_->WaitForExit(), 0) << name;
    EXPECT_THAT(shell_->GetErrors(), HasSubstr(std::string("Ending on ") + name));
  }
}

TEST_F(ShellLoop, AFirstAppThatDoesNotOpenEndsWithStatusOne) {
  // Without its app information the app store cannot open.
  Start({"200000006"});
  EXPECT_EQ(shell_->WaitForExit(), 1);
  EXPECT_THAT(shell_->GetErrors(), HasSubstr("velmo-shell: app 200000006 did not open"));
  EXPECT_THAT(ReadTrace(),
              Contains(R"({"api":"QueryAppInfoEx","classId":1,"elements":["06c2eb0b"]})"));
}

TEST_F(ShellLoop, TheLastWindowToCloseEndsTheShellWithStatusZero) {
  test::TestServer server;
  server.Serve("/blank.html", {.body = "<!DOCTYPE html>"});
  server.Serve("/closing.html", {.body = "<script>window.external.velmo.window.close();</script>"});
  const std::string origin = server.GetUrl("");
  setenv("VELMO_VM_URL", origin.substr(0, origin.size() - 1).c_str(), /*overwrite=*/true);
  Start({"200002001"}, R"({"apps": [{"id": 200002001, "runUrl": ")" +
                           server.GetUrl("/closing.html?pushparam=$pushparam$") + R"("}]})");
  EXPECT_EQ(shell_->WaitForExit(), 0) << shell_->GetErrors();
  EXPECT_FALSE(server.GetRequests("/closing.html").empty());
}

// The app's page tells the server that it has loaded.
std::string CatalogOfOnePage(const test::TestServer& server) {
  return R"({"apps": [{"id": 200002001, "runUrl": ")" +
         server.GetUrl("/page.html?pushparam=$pushparam$") + R"("}]})";
}

TEST_F(ShellLoop, WithACatalogueThePlatformsOwnPagesStillComeFromTheDemoSite) {
  test::TestServer server;
  server.Serve("/page.html", {.body = "<!DOCTYPE html><title>page</title>"});
  // An empty setting names no host.
  setenv("VELMO_VM_URL", "", /*overwrite=*/true);
  Start({"200002001"}, CatalogOfOnePage(server));
  // The app's page is loaded only after the blank page of the platform's VM host.
  ASSERT_TRUE(test::WaitUntil([&] { return !server.GetRequests("/page.html").empty(); }))
      << shell_->GetErrors();
  EXPECT_THAT(shell_->GetErrors(), HasSubstr("The demo site is at http://apps.localhost:"));
  EXPECT_THAT(shell_->GetErrors(), Not(HasSubstr("NavigateError")));
  shell_->Write("exit\n");
  EXPECT_EQ(shell_->WaitForExit(), 0) << shell_->GetErrors();
}

TEST_F(ShellLoop, ThePreloadWindowEndsOnlyALoopOfItsOwnAndTheShellGoesOn) {
  test::TestServer server;
  server.Serve("/page.html", {.body = "<!DOCTYPE html><title>page</title>"});
  Start({}, CatalogOfOnePage(server));
  const auto started = std::chrono::steady_clock::now();
  shell_->Write("run 200000105\n");
  ASSERT_TRUE(WaitForErrors("The preload window has ended its loop")) << shell_->GetErrors();
  shell_->Write("run 200002001\n");
  ASSERT_TRUE(test::WaitUntil([&] { return !server.GetRequests("/page.html").empty(); }))
      << shell_->GetErrors();
  // The preload window gives up after ten seconds; having ended its loop, it ends no other.
  constexpr auto kPreloadGiveUp = std::chrono::milliseconds(10500);
  EXPECT_FALSE(test::WaitUntil([&] { return shell_->GetExitStatus().has_value(); },
                               std::chrono::duration_cast<std::chrono::milliseconds>(
                                   started + kPreloadGiveUp - std::chrono::steady_clock::now())))
      << shell_->GetErrors();
  shell_->Write("exit\n");
  EXPECT_EQ(shell_->WaitForExit(), 0) << shell_->GetErrors();
}

TEST_F(ShellLoop, AnExitDuringThePreloadEndsTheShell) {
  Start({});
  shell_->Write("run 200000105\nexit\n");
  EXPECT_EQ(shell_->WaitForExit(), 0) << shell_->GetErrors();
  EXPECT_THAT(shell_->GetErrors(), HasSubstr("Preloading in a loop of its own"));
}

TEST_F(ShellLoop, WithoutACatalogueItOpensTheDemoStoreFromItsOwnSite) {
  StartWithout({});
  // The store's page asks for its apps once it has loaded from the site.
  ASSERT_TRUE(WaitForCall("GetAppList")) << shell_->GetErrors();
  EXPECT_TRUE(WaitForCall("GetUpdateList"));
  shell_->Write("exit\n");
  EXPECT_EQ(shell_->WaitForExit(), 0) << shell_->GetErrors();
}

}  // namespace
}  // namespace velmo
