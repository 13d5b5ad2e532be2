/*
 * Installs the build into a private prefix before each test, then compiles sources against that
 * copy with the flags its own pkg-config folder gives. Everything runs through two helpers: one
 * hands a line to the shell and returns its status, the other builds a compiler line on top of it.
 * The tests check the headers one by one, then build two hosts into the prefix's bin folder and
 * run them with the installed library as their first argument. What a tool or host printed goes
 * into the failure message.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/private_home.h"
#include "tests/support/test_server.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

using testing::HasSubstr;

// Runs a command line through the shell, as a user would type it, and gives its status.
int RunCommand(const std::string& line, std::string* errors = nullptr) {
  // The line goes through sh, so that redirections and the $(...) of the compile line are expanded
  // as they would be at a prompt.
  test::ChildProcess command({"sh", "-c", line});
  command.CloseInput();
  const std::optional<int> status = command.WaitForExit();
  // Standard output comes first and the errors after it, and both are filled in on success too.
  if (errors) *errors = command.GetOutput() + command.GetErrors();
  // A command that gives no exit status counts as -1, which fails the comparisons with 0 in the
  // tests.
  return status.value_or(-1);
}

// A fresh install into a private prefix, and the commands of docs/embedding.md against it.
class InstalledSdk : public testing::Test {
 protected:
  void SetUp() override {
    std::string output;
    // The list of installed files is dropped, so that the message of a failure holds what cmake
    // wrote to its error stream. A failed assertion here keeps the test body from running against
    // half an install.
    ASSERT_EQ(RunCommand("cmake --install " VELMO_BUILD_DIR " --prefix " + prefix_.string() +
                             " >/dev/null",
                         &output),
              0)
        << output;
  }

  // "c++ ... $(pkg-config --cflags --libs velmo)", with the prefix's own pkg-config folder.
  int Compile(const std::string& arguments, std::string* errors) const {
    // The path is exported as a command of its own, since an assignment in front of c++ would come
    // too late for the $(pkg-config ...) in the same command. The libraries follow the sources, as
    // linkers that resolve symbols from left to right need.
    return RunCommand("export PKG_CONFIG_PATH=" + (prefix_ / "lib/pkgconfig").string() +
                          "; c++ " VELMO_HOST_FLAGS " " + arguments +
                          " $(pkg-config --cflags --libs velmo)",
                      errors);
  }

  // The leak checker trips over the engine's threads at exit, as in the shell's tests.
  std::vector<std::string> HostCommand(const std::string& program, const std::string& url) const {
    // The program gets the library's path as its first argument and the URL as its second; env
    // sets the option for this child alone.
    return {"env", "LSAN_OPTIONS=detect_leaks=0", (prefix_ / "bin" / program).string(),
            (prefix_ / "bin/libwebapp.so").string(), url};
  }

  const fs::path prefix_ = test::GetHome() / "prefix";
};

// Each header is the only include of a source file, so one that leans on an include its users
// happen to have fails here. Only the syntax is checked, so nothing is linked.
TEST_F(InstalledSdk, EveryInstalledHeaderCompilesOnItsOwn) {
  const fs::path headers = prefix_ / "include/velmo";
  int count = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(headers)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), headers).string();
    // The same file is written anew for each header, with the name relative to include/velmo, as
    // an embedder would write it.
    const fs::path source = test::WriteHomeFile("alone.cc", "#include \"" + name + "\"\n");
    std::string errors;
    // An expectation and not an assertion, so that one run names all the headers that fail.
    EXPECT_EQ(Compile("-fsyntax-only " + source.string(), &errors), 0) << name << ": " << errors;
    ++count;
  }
  // Without a lower bound, an empty folder would pass with no header compiled.
  EXPECT_GE(count, 4) << "the sdk headers are installed";
}

// Builds the documented example with the installed headers and library, and lets the page it opens
// end it.
TEST_F(InstalledSdk, TheMinimalHostBuiltOutOfTreeOpensAWholeWindowAndEnds) {
  std::string errors;
  const std::string host = (prefix_ / "bin/minimal-host").string();
  ASSERT_EQ(
      Compile("-o " + host + " " VELMO_SOURCE_DIR "/docs/minimal_host/minimal_host.cc", &errors), 0)
      << errors;
  // Where the runtime looks for its skin: beside the folder of the running program.
  EXPECT_TRUE(fs::exists(prefix_ / "webappwin_res/sysbutton/icon_close_normal.png"));

  test::TestServer server;
  // The page closes its window only after /loaded has answered. So a host that ends with 0 and a
  // request for /loaded together show that the page ran its script and reached the window through
  // the external object.
  server.Serve("/page.html", {.body = "<script>fetch('/loaded').then(() => "
                                      "window.external.velmo.window.close());</script>"});
  server.Serve("/loaded", {.body = "", .type = "text/plain"});
  test::ChildProcess minimal(HostCommand("minimal-host", server.GetUrl("/page.html")));
  EXPECT_EQ(minimal.WaitForExit(), 0) << minimal.GetErrors();
  EXPECT_FALSE(server.GetRequests("/loaded").empty()) << minimal.GetErrors();
}

// A host that calls Run too early, or too late, gets false instead of an abort in the toolkit.
constexpr char kEarlyHost[] = R"(#include <dlfcn.h>
#include <cstdio>
#include "sdk/inc/run_info.h"
#include "sdk/inc/webapp_exports.h"

using namespace velmo;

// A shell that answers nothing.
class Link final : public HostLink {
 public:
  CallPacket* CreateCallPacket(uint32_t, const char16_t*) override { return nullptr; }
  void AddMessageHook(MessageHook, void*) override {}
  void RemoveMessageHook(MessageHook, void*) override {}
  void NotifyNoWindows(uint32_t) override {}
  EventTable& GetEventTable() override { return events_; }
  ResultTable& GetResultTable1() override { return results_; }
  ResultTable& GetResultTable2() override { return results_; }

 private:
  EventTable events_;
  ResultTable results_;
};

template <typename Function>
Function Find(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

int main(int, char** argv) {
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) return 3;
  const auto startup = Find<decltype(&Startup)>(library, "Startup");
  const auto run = Find<decltype(&Run)>(library, "Run");
  const auto cleanup = Find<decltype(&Cleanup)>(library, "Cleanup");
  std::printf("before Startup: %d\n", run(200002001, kDefaultClassId, u""));
  Link link;
  startup(&link, 1);
  cleanup();
  std::printf("after Cleanup: %d\n", run(200002001, kDefaultClassId, u""));
  dlclose(library);
  return 0;
}
)";

// The host calls Run before Startup and again after Cleanup, and prints both results as numbers.
TEST_F(InstalledSdk, RunWithoutAHostLinkReturnsFalse) {
  std::string errors;
  const std::string host = (prefix_ / "bin/early-host").string();
  const fs::path source = test::WriteHomeFile("early_host.cc", kEarlyHost);
  ASSERT_EQ(Compile("-o " + host + " " + source.string(), &errors), 0) << errors;
  test::ChildProcess early(HostCommand("early-host", ""));
  EXPECT_EQ(early.WaitForExit(), 0) << early.GetErrors();
  // The status alone would not tell what Run returned, so the text is compared whole: false prints
  // as 0, once for each call. The host ends with 3 if the library cannot be loaded.
  EXPECT_EQ(early.GetOutput(), "before Startup: 0\nafter Cleanup: 0\n") << early.GetErrors();
}

}  // namespace
}  // namespace velmo
