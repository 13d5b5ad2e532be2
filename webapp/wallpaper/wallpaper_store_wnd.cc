#include "webapp/wallpaper/wallpaper_store_wnd.h"

#include <any>

#include "platform/base/settings.h"
#include "platform/base/text.h"
#include "webapp/common/folders.h"
#include "webapp/common/report_codes.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/window_messages.h"
#include "webapp/host_calls.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/interfaces/browser_service.h"
#include "webapp/interfaces/velmo_module.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/wallpaper/wallpaper_dialogs.h"
#include "webapp/wallpaper/wallpaper_store_module_impl.h"
#include "webapp/windows/web_app_factory.h"

namespace velmo {
namespace {

using platform::Setting;

constexpr char16_t kTitle[] = u"精美壁纸";
constexpr char16_t kLoadingText[] = u"正在打开壁纸库";
constexpr char16_t kSettingsPage[] = u"/wallpapersetting/index.html";
constexpr char16_t kVmPage[] = u"/vm.html";
constexpr char16_t kFragment[] = u"#appid=$APPID$&needlogin=$NEEDLOGIN$&uin=$UIN$&key=$KEY$";

}  // namespace

bool WallpaperStoreWnd::Open(std::unique_ptr<RunInfo> run, WinEvent* sink) {
  if (!run || !FetchAppInfo(*run)) return false;
  SetupFrame();
  if (!CreateFrame(std::move(run), sink, WindowHandle::kNone)) return false;
  RunInfo& own = *GetRunInfo();
  own.appInfo->runUrl = GetStartUrl(own);
  return true;
}

bool WallpaperStoreWnd::FetchAppInfo(RunInfo& run) {
  AppInfoRecord fresh;
  if (Failed(RequestAppInfoEx(run.appId, fresh, run.classId))) return false;
  run.appInfo->userNumber = fresh.userNumber;
  run.appInfo->clientKey = fresh.clientKey;
  run.appInfo->engineName = u"WebKit";
  run.engine = Engine::kWebKit;
  return true;
}

void WallpaperStoreWnd::SetupFrame() {
  VLWebAppWinIMP& frame = this->frame();
  frame.SetSimpleFrame(/*no_start_picture=*/false);
  frame.SetTitle(kTitle);
  frame.SetWorksOffline(true);
  frame.SetSmallIcon(GetResPath(u"wallpaper\\icon_16X16.png"));
  frame.SetBigIcon(GetResPath(u"wallpaper\\icon_32X32.png"));
  frame.SetLoadingText(kLoadingText);
  frame.SetFixedSize(true);
}

std::u16string WallpaperStoreWnd::GetStartUrl(RunInfo& run) {
  AppRunInfo* app_info = FindModule<AppRunInfo>(current_registry());
  if (!app_info) return run.appInfo->runUrl;
  const std::u16string settings_page =
      platform::GetSetting(Setting::kModulePagesUrl) + kSettingsPage;
  const uint32_t token = app_info->AddToken(settings_page).value_or(0);
  const std::u16string fragment =
      FillPlaceholders(kFragment, {{u"$APPID$", NumberToWide(kWallpaperStoreId)},
                                   {u"$NEEDLOGIN$", u"0"},
                                   {u"$UIN$", NumberToWide(run.appInfo->userNumber)},
                                   {u"$KEY$", run.appInfo->clientKey}});
  run.appInfo->runUrl = platform::GetSetting(Setting::kVmUrl) + kVmPage + settings_page + fragment +
                        u"&clienttoken=" + NumberToWide(token);
  return run.appInfo->runUrl;
}

void WallpaperStoreWnd::OnAfterShow() {
  if (IVLBrowser* browser = current_browser()) browser->SetScrollBars(false);
}

void WallpaperStoreWnd::BeforeNavigateMain(RunInfo& run) {
  if (auto* velmo = FindModule<IVelmoModule>(current_registry())) {
    velmo->SetPlugin(std::make_unique<WallpaperStoreModuleImpl>(velmo, MakeWallpaperDialogs()));
  }
  GetStartUrl(run);
}

intptr_t WallpaperStoreWnd::OnAppMessage(const Message& message, bool& handled) {
  if (message.id == kMsgReportCode) {
    const auto* code = std::any_cast<std::u16string_view>(&message.payload);
    const RunInfo* run = GetRunInfo();
    if (code && run && platform::EqualsIgnoringCase(*code, report::kMaximize)) {
      ReportButton(report::kWallpaperMaximized, run->classId);
    }
  }
  return WebAppWndBase::OnAppMessage(message, handled);
}

void RegisterWallpaperStoreWindow() {
  WebAppFactory::Instance().SetWindowMaker(kWallpaperStoreId,
                                           [] { return std::make_unique<WallpaperStoreWnd>(); });
}

}  // namespace velmo
