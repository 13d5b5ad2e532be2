#include "shell/shell.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/delete_soon.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/window/message_loop.h"
#include "sdk/inc/run_info.h"
#include "shell/font_check.h"
#include "shell/host/commands.h"

namespace velmo::shell {
namespace {

// The class id that the runtime's calls carry when a caller gives none.
constexpr uint32_t kShellClassId = 1;
constexpr const char* kRuntimeFile = "libwebapp.so";
constexpr const char* kDemoFolder = "demo";
constexpr const char* kDemoCatalog = "catalog.json";

int Fail(int status, const std::string& reason) {
  std::fprintf(stderr, "velmo-shell: %s\n", reason.c_str());
  return status;
}

std::string GetProgramFolder() {
  return platform::ToNativePath(platform::GetParentPath(platform::GetExecutablePath()));
}

// The staged tree keeps the site beside the program folder.
std::string GetDemoFolder() { return GetProgramFolder() + "/../" + kDemoFolder; }

// The site's hosts are loopback names, which no proxy should see.
void KeepSiteFromProxies() {
  for (const char* variable : {"no_proxy", "NO_PROXY"}) {
    const char* listed = std::getenv(variable);
    const std::string hosts = "localhost,.localhost,127.0.0.1";
    setenv(variable,
           listed && *listed ? (std::string(listed) + ',' + hosts).c_str() : hosts.c_str(),
           /*overwrite=*/true);
  }
}

}  // namespace

Shell::~Shell() {
  for (const SignalWatch& watch : signal_watches_) {
    if (watch.source) g_source_remove(watch.source);
  }
}

int Shell::Main(const ShellOptions& options) {
  const std::string catalog_path = options.catalog.value_or(GetDemoFolder() + '/' + kDemoCatalog);
  CatalogReading reading = ReadCatalog(catalog_path);
  if (!reading.catalog) {
    return Fail(kExitBadStart, "bad catalogue " + catalog_path + ": " + reading.error);
  }
  std::string error;
  if (options.trace && !trace_.Open(*options.trace, error)) {
    return Fail(kExitBadStart, "cannot write the trace " + *options.trace + ": " + error);
  }
  CheckRuntimeTextFaces();
  if (!platform::OpenDisplay()) {
    return Fail(kExitBadStart, "no display: DISPLAY must name a running X server");
  }
  // The platform's own pages (the blank page, rating, report and the rest) come from the site
  // with any catalogue, unless the user's settings name other hosts.
  std::optional<int> failure = ServeDemoSite(*reading.catalog);
  if (!failure) failure = StartRuntime(std::move(*reading.catalog));
  if (failure) return *failure;

  // With a catalogue of its own the shell opens only what it is asked to.
  const std::optional<uint32_t> first_app =
      options.app_id || options.catalog ? options.app_id : std::optional<uint32_t>(kAppStoreId);
  int status = kExitOk;
  if (first_app && !RunApp(*first_app, platform::Utf8ToWide(options.launch_line))) {
    status = Fail(kExitFirstAppFailed, "app " + std::to_string(*first_app) + " did not open");
  } else {
    RunMessageLoop();
  }
  Stop();
  return status;
}

std::optional<int> Shell::ServeDemoSite(Catalog& catalog) {
  std::string error;
  site_ = DemoSite::Start(GetDemoFolder(), error);
  if (!site_) return Fail(kExitFirstAppFailed, "cannot serve the demo site: " + error);
  for (const auto& [variable, value] : site_->GetSettings()) {
    // An empty variable names no host, so it counts as not set.
    const char* set = std::getenv(variable.c_str());
    if (!set || !*set) setenv(variable.c_str(), value.c_str(), /*overwrite=*/true);
  }
  KeepSiteFromProxies();
  const std::string apps = site_->GetOrigin(DemoSite::kAppsHost);
  catalog.PlaceOnSite(apps);
  platform::LogPrint(platform::LogLevel::kInfo, "shell", "The demo site is at %s", apps.c_str());
  return std::nullopt;
}

std::optional<int> Shell::StartRuntime(Catalog catalog) {
  const std::string folder = GetProgramFolder();
  // The runtime finds the platform's files through it.
  setenv("VelmoBinPath", folder.c_str(), /*overwrite=*/false);
  std::string error;
  runtime_ = RuntimeLibrary::Load(folder + '/' + kRuntimeFile, error);
  if (!runtime_) return Fail(kExitFirstAppFailed, "cannot load the runtime: " + error);

  tasks_ = std::make_unique<TaskWindow>();
  host_ = std::make_unique<PlatformHost>(std::move(catalog), *this, &trace_);
  if (!runtime_->Startup(host_.get(), kShellClassId)) {
    host_.reset();
    runtime_.reset();
    return Fail(kExitFirstAppFailed, "the runtime refused to start");
  }
  input_ = std::make_unique<StandardInput>([this](std::string_view line) { OnLine(line); });
  signal_watches_[0] = {this, SIGINT, "SIGINT"};
  signal_watches_[1] = {this, SIGTERM, "SIGTERM"};
  for (SignalWatch& watch : signal_watches_) {
    watch.source = g_unix_signal_add(
        watch.signal,
        [](void* data) -> gboolean {
          const auto& watched = *static_cast<const SignalWatch*>(data);
          platform::LogPrint(platform::LogLevel::kInfo, "shell", "Ending on %s", watched.name);
          watched.shell->Quit();
          return G_SOURCE_CONTINUE;
        },
        &watch);
  }
  return std::nullopt;
}

void Shell::RunMessageLoop() {
  platform::Message message;
  while (platform::GetMessage(message)) {
    if (!host_->OfferToHooks(message)) platform::DispatchMessage(message);
  }
}

// Always the same road out: Exit, Cleanup, and then the library goes.
void Shell::Stop() {
  input_.reset();
  runtime_->Exit(0);
  tasks_->Close();
  // Whatever the runtime left queued is delivered or dropped while its code is still loaded.
  tasks_->RunQueuedMessages([this](const platform::Message& message) {
    if (!host_->OfferToHooks(message)) platform::DispatchMessage(message);
  });
  platform::RunPendingDeletes();
  runtime_->Cleanup();
  tasks_.reset();
  host_.reset();
  runtime_.reset();
}

void Shell::Defer(std::function<void()> task) { tasks_->Post(std::move(task)); }

void Shell::Deliver(ResultPacket& packet) { runtime_->OnResult(&packet); }

bool Shell::RunApp(uint32_t app_id, const std::u16string& launch_line) {
  const bool opened = runtime_->Run(app_id, kDefaultClassId, launch_line.c_str());
  if (opened && app_id == kPreloadId) RunPreloadLoop();
  return opened;
}

// The platform preloads at its start: the hidden window ends the loop it runs in, when its page
// has loaded or after ten seconds. The shell gives it a loop of its own, so that only that loop
// ends and the other windows go on.
void Shell::RunPreloadLoop() {
  platform::LogPrint(platform::LogLevel::kInfo, "shell", "Preloading in a loop of its own");
  {
    const platform::NestedLoop nested;
    RunMessageLoop();
  }
  platform::LogPrint(platform::LogLevel::kInfo, "shell", "The preload window has ended its loop");
  // The quit that ended it may have been the shell's own, which the outer loop still has to see.
  if (quit_requested_) platform::PostQuitMessage();
}

void Shell::Quit() {
  quit_requested_ = true;
  platform::PostQuitMessage();
}

void Shell::OnNoWindows() { Quit(); }

// Commands wait for the message loop, so that one that opens a modal window does not hold up the
// reading of the next.
void Shell::OnLine(std::string_view line) {
  tasks_->Post([this, line = std::string(line)] { Execute(line); });
}

void Shell::Execute(std::string_view line) {
  const CommandReading reading = ParseCommand(line);
  if (!reading.error.empty()) std::fprintf(stderr, "velmo-shell: %s\n", reading.error.c_str());
  if (!reading.command) return;
  if (const auto* run = std::get_if<RunCommand>(&*reading.command)) {
    const bool opened = RunApp(run->app_id, run->launch_line);
    platform::LogPrint(platform::LogLevel::kInfo, "shell", "run %u: %s", run->app_id,
                       opened ? "a new window" : "no new window");
  } else if (const auto* event = std::get_if<EventCommand>(&*reading.command)) {
    host_->SendEvent(event->name, event->elements);
  } else {
    Quit();
  }
}

}  // namespace velmo::shell
