/*
 * Shows the report page in a small fixed frame, either as a window of its own or modally over the
 * app being reported. Both ways set up the frame, put a report address into the record's run URL
 * and hand the record to CreateFrame. The base class does the loading.
 */
#include "webapp/windows/web_report_wnd.h"

#include "webapp/host_calls.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/start_urls.h"
#include "webapp/windows/web_app_wnd.h"

namespace velmo {
namespace {

constexpr int32_t kPageWidth = 536;
constexpr int32_t kPageHeight = 400;

}  // namespace

bool WebReportWnd::Open(std::unique_ptr<RunInfo> run, WinEvent* sink) {
  return Open(std::move(run), sink, WindowHandle::kNone);
}

bool WebReportWnd::Open(std::unique_ptr<RunInfo> run, WinEvent* sink, WindowHandle owner) {
  if (!run) return false;
  SetupFrame();
  AppInfoRecord& info = *run->appInfo;
  // If the request fails, the window still opens, with the run URL the record came with.
  // GetStartUrl must run before runUrl is overwritten.
  if (Succeeded(RequestAppInfoEx(run->targetAppId, info, run->classId))) {
    const std::u16string app_url = GetStartUrl(*run);
    info.runUrl = MakeReportUrl(info, info.appName, app_url);
  }
  return CreateFrame(std::move(run), sink, owner);
}

// Works on a fresh record, so the opener's own run URL stays as it is. There is no sink: the
// caller learns of the end by this call returning.
void WebReportWnd::OpenModal(const RunInfo& opener, WindowHandle owner) {
  SetupFrame();
  auto run = std::make_unique<RunInfo>();
  run->appId = opener.appId;
  run->engine = opener.engine;
  const AppInfoRecord& reported = *opener.appInfo;
  run->appInfo->runUrl = MakeReportUrl(reported, reported.appName, reported.runUrl);
  if (!CreateFrame(std::move(run), nullptr, owner)) return;
  ShowWebApp();
  if (IVLBrowser* browser = current_browser()) browser->SetScrollBars(false);
  // Only once: the blank page that is loading navigates the main browser when it completes.
  if (!IsBlankPageLoading()) NavigateMain();
  RunModal(owner);
}

void WebReportWnd::SetupFrame() {
  VLWebAppWinIMP& frame = this->frame();
  frame.SetSimpleFrame(true);
  frame.SetPageSize(kPageWidth, kPageHeight);
  frame.SetFixedSize(true);
  frame.ShowMaxButton(false);
  frame.ShowMinButton(false);
  frame.SetTitle(u"举报");
}

std::u16string WebReportWnd::GetStartUrl(RunInfo& run) { return WebAppWnd::MakeStartUrl(run); }

}  // namespace velmo
