#include "webapp/windows/personal_center_wnd.h"

#include "platform/base/clock.h"
#include "webapp/common/folders.h"
#include "webapp/common/report_codes.h"
#include "webapp/host_calls.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/start_urls.h"

namespace velmo {
namespace {

constexpr int32_t kPageWidth = 716;
constexpr int32_t kPageHeight = 553;
constexpr char16_t kTitle[] = u"个人中心";

}  // namespace

bool PersonalCenterWnd::Open(std::unique_ptr<RunInfo> run, WinEvent* sink) {
  if (!run || !RefreshAppInfo(*run)) return false;
  run->appInfo->runUrl = GetStartUrl(*run);
  SetupFrame();
  ReportButton(report::kPersonalCenterOpened, kDefaultClassId);
  if (!CreateFrame(std::move(run), sink, WindowHandle::kNone)) return false;
  frame().SetTitle(kTitle);
  return true;
}

bool PersonalCenterWnd::RefreshAppInfo(RunInfo& run) {
  AppInfoRecord fresh;
  if (Failed(RequestAppInfoEx(run.appId, fresh, run.classId))) return false;
  AppInfoRecord& info = *run.appInfo;
  info.smallIconPath = fresh.smallIconPath;
  info.largeIconPath = fresh.largeIconPath;
  info.clientKey = fresh.clientKey;
  info.userNumber = fresh.userNumber;
  info.needLogin = fresh.needLogin;
  info.multiTab = true;
  info.engineName = u"WebKit";
  run.engine = Engine::kWebKit;
  return true;
}

void PersonalCenterWnd::SetupFrame() {
  VLWebAppWinIMP& frame = this->frame();
  frame.ShowBottomBar(false);
  frame.SetPageSize(kPageWidth, kPageHeight);
  frame.SetFixedSize(true);
  frame.EnableTabs(true);
  frame.ShowFeedbackButton(true);
  frame.SetLoadingText(u"正在打开个人中心");
  frame.SetTitle(kTitle);
  frame.SetSmallIcon(GetResPath(u"personalcenter\\smallicon.png"));
  frame.SetBigIcon(GetResPath(u"personalcenter\\bigicon.png"));
}

std::u16string PersonalCenterWnd::GetStartUrl(RunInfo& run) {
  return MakePersonalCenterUrl(run, platform::GetTickCount());
}

void PersonalCenterWnd::OnAfterShow() {
  if (IVLBrowser* browser = current_browser()) browser->SetScrollBars(false);
}

int32_t PersonalCenterWnd::Relaunch(RunInfo& run) {
  if (!GetRunInfo()) return 0;
  RefreshAppInfo(run);
  GetRunInfo()->appInfo->runUrl = GetStartUrl(run);
  NavigateInNewTokenTab(GetRunInfo()->appInfo->runUrl);
  return 1;
}

}  // namespace velmo
