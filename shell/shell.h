#pragma once

#include <memory>
#include <string>

#include "shell/host/platform_host.h"
#include "shell/host/trace.h"
#include "shell/runtime_library.h"
#include "shell/shell_options.h"
#include "shell/site/demo_site.h"
#include "shell/standard_input.h"
#include "shell/task_window.h"

namespace velmo::shell {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFirstAppFailed = 1;
inline constexpr int kExitBadStart = 2;  // Bad arguments, a bad catalogue or no display.

// The least shell that drives the runtime: it loads the library, answers its host calls, runs the
// message loop with the runtime's hook and takes commands from standard input.
class Shell final : public HostServices {
 public:
  Shell() = default;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  ~Shell() override;

  int Main(const ShellOptions& options);

  // HostServices.
  void Defer(std::function<void()> task) override;
  void Deliver(ResultPacket& packet) override;
  bool RunApp(uint32_t app_id, const std::u16string& launch_line) override;
  void OnNoWindows() override;

 private:
  // Each gives an exit status on failure.
  std::optional<int> ServeDemoSite(Catalog& catalog);
  std::optional<int> StartRuntime(Catalog catalog);
  void RunMessageLoop();
  void RunPreloadLoop();
  void Stop();

  // Every ending that the shell itself decides on goes through here.
  void Quit();

  void OnLine(std::string_view line);
  void Execute(std::string_view line);

  Trace trace_;
  std::unique_ptr<DemoSite> site_;
  std::unique_ptr<TaskWindow> tasks_;
  std::unique_ptr<PlatformHost> host_;
  std::unique_ptr<RuntimeLibrary> runtime_;
  std::unique_ptr<StandardInput> input_;
  struct SignalWatch {
    Shell* shell = nullptr;
    int signal = 0;
    const char* name = "";
    unsigned source = 0;
  };
  SignalWatch signal_watches_[2];
  // Set once the shell has decided to end, so that a nested loop passes the decision outwards.
  bool quit_requested_ = false;
};

}  // namespace velmo::shell
