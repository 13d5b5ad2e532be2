#include "webapp/windows/web_app_wnd.h"

#include "webapp/host_calls.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/start_urls.h"

namespace velmo {
namespace {

constexpr std::u16string_view kPushParamQuery = u"pushparam=$pushparam$";
constexpr std::u16string_view kWebKitEngineName = u"webkit";
constexpr uint32_t kDefaultPageWidth = 800;
constexpr uint32_t kDefaultPageHeight = 600;
// An app whose page shows a safety notice of its own.
constexpr uint32_t kOwnSafetyTipAppId = 200002045;

}  // namespace

bool WebAppWnd::Open(std::unique_ptr<RunInfo> run, WinEvent* sink) {
  if (!run) return false;
  LoadAppInfo(*run);
  SetupFrame(*run);
  run->appInfo->runUrl = GetStartUrl(*run);
  return CreateFrame(std::move(run), sink, WindowHandle::kNone);
}

void WebAppWnd::LoadAppInfo(RunInfo& run) {
  AppInfoRecord& info = *run.appInfo;
  if (Failed(RequestAppInfoEx(run.appId, info, run.classId))) return;
  if (info.runUrl.find(kPushParamQuery) == info.runUrl.npos) {
    // Pages read it from the end of their last parameter. A URL without any would have its path
    // changed, so there it starts the query.
    const bool has_parameters =
        info.runUrl.find(u'?') != info.runUrl.npos || info.runUrl.find(u'#') != info.runUrl.npos;
    info.runUrl += (has_parameters ? u"-" : u"?") + std::u16string(kPushParamQuery);
  }
  if (info.needLogin.empty()) info.needLogin = u"0";
  run.width = static_cast<int32_t>(info.defaultWidth ? info.defaultWidth : kDefaultPageWidth);
  run.height = static_cast<int32_t>(info.defaultHeight ? info.defaultHeight : kDefaultPageHeight);
  run.engine = info.engineName == kWebKitEngineName ? Engine::kWebKit : Engine::kControl;
}

void WebAppWnd::SetupFrame(RunInfo& run) {
  AppInfoRecord& info = *run.appInfo;
  VLWebAppWinIMP& frame = this->frame();
  bool is_down = false;
  if (Succeeded(IsAppDownCall(run.appId, is_down, run.classId)) && is_down) {
    frame.SetSimpleFrame(true);
    info.showTopmostButton = false;
  }
  frame.SetPageSize(run.width, run.height);
  frame.ShowMaxButton(info.showMaxButton);
  frame.ShowMinButton(info.showMinButton);
  frame.ShowTopmostButton(info.showTopmostButton);
  frame.ShowFullScreenButton(info.showFullScreenButton);
  frame.EnableTabs(info.multiTab);
  frame.SetTitle(info.appName);
  frame.SetSmallIcon(info.smallIconPath);
  frame.SetBigIcon(info.largeIconPath);
  if (run.appId == kOwnSafetyTipAppId) frame.SetSafetyTipText(u" ");
}

std::u16string WebAppWnd::MakeStartUrl(RunInfo& run) {
  UseVmPage(run.appInfo->runUrl);
  return FillAppPlaceholders(run.appInfo->runUrl, run);
}

}  // namespace velmo
