#include "webapp/windows/web_app_factory.h"

#include <utility>
#include <vector>

#include "platform/base/delete_soon.h"
#include "webapp/browser/browser_factory.h"
#include "webapp/browser/browser_hooks.h"
#include "webapp/browser/perf_log.h"
#include "webapp/browser/start_up_monitor.h"
#include "webapp/common/http_library.h"
#include "webapp/common/log.h"
#include "webapp/common/report_codes.h"
#include "webapp/host_calls.h"
#include "webapp/host_connection.h"
#include "webapp/windows/app_store_wnd.h"
#include "webapp/windows/personal_center_wnd.h"
#include "webapp/windows/preload_wnd.h"
#include "webapp/windows/web_app_wnd.h"
#include "webapp/windows/web_report_wnd.h"

namespace velmo {
namespace {

// The apps of other makers, whose start the start-up monitor records.
constexpr uint32_t kFirstMonitoredAppId = 200002001;
constexpr uint32_t kLastMonitoredAppId = 899999999;

constexpr int kShowNormal = 5;

}  // namespace

WebAppFactory::WebAppFactory() {
  ClearCookiePolicyHook();
  UiServices::Install(&ui_services_);
}

WebAppFactory::~WebAppFactory() {
  UiServices::Install(nullptr);
  EndPreloadWindows();
  if (cookie_hook_installed_) RemoveCookiePolicyHook();
  // Windows still listed belong to a process that is unloading the module; their toolkit objects
  // may already be gone, so they are let go of without their teardown.
  for (auto& [app_id, window] : windows_) static_cast<void>(window.release());
}

void WebAppFactory::SetWindowMaker(uint32_t app_id, WindowMaker maker) {
  makers_[app_id] = std::move(maker);
}

std::unique_ptr<WebAppWndBase> WebAppFactory::MakeWindow(uint32_t app_id) const {
  if (const auto maker = makers_.find(app_id); maker != makers_.end()) return maker->second();
  switch (app_id) {
    case kAppStoreId:
      return std::make_unique<AppStoreWnd>();
    case kPersonalCenterId:
      return std::make_unique<PersonalCenterWnd>();
    case kReportId:
      return std::make_unique<WebReportWnd>();
    default:
      return std::make_unique<WebAppWnd>();
  }
}

bool WebAppFactory::CreateWebApp(std::unique_ptr<RunInfo> run) {
  if (!run || run->appId == 0) return false;
  const uint32_t app_id = run->appId;
  const ClassId class_id = run->classId;
  if (app_id >= kFirstMonitoredAppId && app_id <= kLastMonitoredAppId) {
    StartUpMonitor::Instance().StartMonitor();
  }
  if (WebAppWndBase* window = FindWebAppWnd(app_id)) {
    window->Relaunch(*run);
    window->Activate();
    return false;
  }
  if (app_id == kPreloadId) {
    // Not listed: every launch loads the preload page again.
    if (auto preload = PreloadWnd::Create()) preload_windows_.push_back(std::move(preload));
    return true;
  }

  // A window opened after the last one closed, or after Exit, needs the loop's hook and the engine
  // again.
  if (std::exchange(exit_requested_, false)) BrowserFactory::Instance().Init();
  BrowserFactory::StartPageProcess();
  WebAppWndBase& window = *(windows_[app_id] = MakeWindow(app_id));
  if (!window.Open(std::move(run), this)) {
    CloseWebApp(app_id);
    return false;
  }
  if (!window.TakePreloadMark()) {
    window.ShowFrame(kShowNormal);
    if (app_id == kAppStoreId) ReportButton(report::kAppStoreShown, class_id);
    LogPrint(LogLevel::kPerformance, "PerfStand.WebApp.ShowWindow", "%u", app_id);
  }
  RunFirstWindowSetUp();
  window.ShowWebApp();
  PerfUtil::PerfLog::Instance().LogAppTimestamp(app_id, PerfUtil::kStageWindowCreated);
  PerfUtil::PerfLog::Instance().LogAppTimestamp(app_id, PerfUtil::kStageWindowShown);
  ReportButton(report::kWindowOpened, class_id);
  return true;
}

void WebAppFactory::RunFirstWindowSetUp() {
  if (first_window_set_up_) return;
  InstallCookiePolicyHook();
  cookie_hook_installed_ = true;
  StartHttpLibrary();
  first_window_set_up_ = true;
}

bool WebAppFactory::CloseWebApp(uint32_t app_id) {
  const auto entry = windows_.find(app_id);
  if (entry == windows_.end()) return false;
  std::unique_ptr<WebAppWndBase> window = std::move(entry->second);
  windows_.erase(entry);
  if (window) {
    // The frame reports its end from inside its window procedure, so the object outlives the call.
    window->Teardown();
    platform::DeleteSoon(std::move(window));
  }
  if (windows_.empty()) OnLastWindowClosed();
  return true;
}

void WebAppFactory::OnLastWindowClosed() {
  if (HostLink* host = GetHostLink()) host->NotifyNoWindows(ResolveClassId(kDefaultClassId));
  exit_requested_ = true;
  if (cookie_hook_installed_) {
    RemoveCookiePolicyHook();
    cookie_hook_installed_ = false;
  }
}

int32_t WebAppFactory::CloseAllWebApps() {
  std::vector<uint32_t> app_ids;
  for (const auto& [app_id, window] : windows_) app_ids.push_back(app_id);
  for (const uint32_t app_id : app_ids) {
    // Closing one window may close others, such as those it opened.
    if (WebAppWndBase* window = FindWebAppWnd(app_id)) window->OnClose(kCloseForExit);
  }
  // A window whose frame was gone already reported nothing; it is ended like the rest.
  while (!windows_.empty()) CloseWebApp(windows_.begin()->first);
  EndPreloadWindows();
  if (engine_idle_) {
    BrowserFactory::Instance().Uninit();
  } else {
    // Exit arrived from inside the engine's own processing, which must not be shut down under
    // itself; the hook stops driving it now that exit is requested.
    LogPrint(LogLevel::kInfo, kLogTag, "Exit inside the engine's processing; the engine stays");
  }
  return 1;
}

void WebAppFactory::EndPreloadWindows() {
  for (std::unique_ptr<PreloadWnd>& preload : preload_windows_) preload->Shutdown();
  // Their pages may be reporting from further up the stack.
  for (std::unique_ptr<PreloadWnd>& preload : preload_windows_) {
    platform::DeleteSoon(std::move(preload));
  }
  preload_windows_.clear();
}

WebAppWndBase* WebAppFactory::FindWebAppWnd(uint32_t app_id) const {
  const auto entry = windows_.find(app_id);
  return entry == windows_.end() ? nullptr : entry->second.get();
}

RunInfo* WebAppFactory::GetWebAppRunInfo(uint32_t app_id) {
  if (app_id == 0) {
    if (windows_.empty()) return nullptr;
    app_id = windows_.begin()->first;
  }
  const WebAppWndBase* window = FindWebAppWnd(app_id);
  return window ? window->GetRunInfo() : nullptr;
}

int32_t WebAppFactory::OnWindowClosed(uint32_t app_id) {
  CloseWebApp(app_id);
  return 1;
}

}  // namespace velmo
