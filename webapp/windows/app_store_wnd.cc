#include "webapp/windows/app_store_wnd.h"

#include "platform/window/window.h"
#include "webapp/common/report_codes.h"
#include "webapp/common/window_messages.h"
#include "webapp/host_calls.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/start_urls.h"

namespace velmo {
namespace {

constexpr int32_t kPageWidth = 800;
constexpr int32_t kPageHeight = 553;
constexpr uintptr_t kMaximizeCommand = 1001;

}  // namespace

bool AppStoreWnd::Open(std::unique_ptr<RunInfo> run, WinEvent* sink) {
  if (!run || Failed(RequestAppInfoEx(run->appId, *run->appInfo, run->classId))) return false;
  run->appInfo->runUrl = GetStartUrl(*run);
  SetupFrame(*run);
  return CreateFrame(std::move(run), sink, WindowHandle::kNone);
}

void AppStoreWnd::SetupFrame(const RunInfo& run) {
  const AppInfoRecord& info = *run.appInfo;
  VLWebAppWinIMP& frame = this->frame();
  frame.SetSimpleFrame(true);
  frame.ShowFeedbackButton(true);
  frame.SetPageSize(kPageWidth, kPageHeight);
  frame.SetFixedSize(true);
  frame.ShowMaxButton(info.showMaxButton);
  frame.ShowMinButton(info.showMinButton);
  frame.SetLoadingText(u"正在打开应用市场");
  frame.SetTitle(u"应用市场");
  frame.SetSmallIcon(info.smallIconPath);
  frame.SetBigIcon(info.largeIconPath);
}

std::u16string AppStoreWnd::GetStartUrl(RunInfo& run) { return MakeAppStoreUrl(run); }

void AppStoreWnd::OnAfterShow() {
  if (IVLBrowser* browser = current_browser()) browser->SetScrollBars(false);
}

int32_t AppStoreWnd::Relaunch(RunInfo& run) {
  if (!GetRunInfo()) return 0;
  RequestAppInfoEx(run.appId, *run.appInfo, run.classId);
  GetRunInfo()->appInfo->runUrl = GetStartUrl(run);
  NavigateMain();
  return 1;
}

intptr_t AppStoreWnd::OnAppMessage(const Message& message, bool& handled) {
  if (message.id != kMsgCommand) return WebAppWndBase::OnAppMessage(message, handled);
  if (message.wparam == kMaximizeCommand && GetRunInfo()) {
    // The frame has only posted its maximise or restore yet.
    const bool zoomed = platform::IsZoomed(frame_window());
    ReportButton(zoomed ? report::kAppStoreRestored : report::kAppStoreMaximized,
                 GetRunInfo()->classId);
  }
  return 0;
}

}  // namespace velmo
