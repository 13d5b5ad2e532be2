#include "webapp/windows/web_app_wnd_base.h"

#include <utility>

#include "platform/base/clock.h"
#include "platform/base/delete_soon.h"
#include "platform/base/json.h"
#include "platform/base/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "webapp/browser/browser_factory.h"
#include "webapp/browser/browser_table.h"
#include "webapp/browser/monitor_mgr.h"
#include "webapp/browser/perf_log.h"
#include "webapp/common/log.h"
#include "webapp/common/window_messages.h"
#include "webapp/host_calls.h"
#include "webapp/host_events.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/interfaces/velmo_module.h"
#include "webapp/modules/browser_service_impl.h"
#include "webapp/modules/extern_url_mgr.h"
#include "webapp/script/objects/web_external.h"
#include "webapp/script/result_json.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/authorize_wnd.h"
#include "webapp/windows/pay_wnd.h"
#include "webapp/windows/start_urls.h"
#include "webapp/windows/window_constants.h"

namespace velmo {
namespace {

// Engines take a navigation to the shown page's own address, but for another fragment, for a move
// within that page, which loads nothing.
bool OnlyFragmentDiffers(std::u16string_view shown, std::u16string_view url) {
  const size_t fragment = url.find(u'#');
  if (fragment == url.npos || shown == url) return false;
  return shown.substr(0, shown.find(u'#')) == url.substr(0, fragment);
}

// The page moves to the address and loads itself anew there, in one go, so that the load that
// follows carries the new fragment.
std::u16string MakeMoveAndReloadScript(std::u16string_view url) {
  const std::string quoted = platform::Json(std::u16string(url)).ToCompactString();
  return u"location.replace(" + platform::Utf8ToWide(quoted) + u");location.reload();";
}

}  // namespace

WebAppWndBase::WebAppWndBase(PageUrl page_url)
    : frame_(std::make_unique<VLWebAppWinIMP>()),
      page_url_(page_url),
      browser_table_(std::make_unique<BrowserTable>()) {}

WebAppWndBase::~WebAppWndBase() { Teardown(); }

bool WebAppWndBase::Open(std::unique_ptr<RunInfo> /*run*/, WinEvent* /*sink*/) { return false; }

void WebAppWndBase::Teardown() {
  if (std::exchange(torn_down_, true)) return;
  // The frame's end reports back through NotifyClosed, which now does nothing.
  if (platform::IsWindow(frame_window_)) platform::DestroyWindow(frame_window_);
  if (pay_window_) {
    // Its modal loop may be what is running further up the stack.
    pay_window_->Teardown();
    platform::DeleteSoon(std::move(pay_window_));
  }
  RemoveHostEventListeners(this, run_info_ ? run_info_->classId : kDefaultClassId);
  ExternUrlMgr::Instance().ForgetOwner(this);
  current_browser_ = nullptr;
  current_registry_ = nullptr;
  if (browser_table_) browser_table_->DestroyAll();
  if (filter_added_) BrowserFactory::Instance().RemoveMessageFilter(&KeyFilter, this);
  filter_added_ = false;
}

bool WebAppWndBase::CreateFrame(std::unique_ptr<RunInfo> run, WinEvent* sink, WindowHandle owner) {
  if (!run) return false;
  closed_sink_ = sink;
  run_info_ = std::move(run);
  frame_->SetMessageObserver(this);
  frame_->SetRunInfo(run_info_.get());
  frame_window_ = frame_->Create(owner);
  if (frame_window_ == WindowHandle::kNone) return false;
  run_info_->frameWnd = frame_window_;
  frame_->ShowStartPicture(kMainBrowserId, run_info_->appInfo->startPicturePath);
  StampStartTime();
  filter_added_ = BrowserFactory::Instance().AddMessageFilter(&KeyFilter, this);
  return true;
}

int32_t WebAppWndBase::ShowFrame(int /*show_command*/) {
  frame_->ShowAndActivate();
  if (run_info_) run_info_->startTick = platform::GetTickCount();
  return 1;
}

bool WebAppWndBase::TakePreloadMark() {
  if (!run_info_ || run_info_->startSource != kPreloadStartSource) return false;
  run_info_->startSource.clear();
  return true;
}

void WebAppWndBase::RunModal(WindowHandle owner) {
  // Shown the way every frame is, so that it is painted and its tab is active before the loop.
  frame_->ShowAndActivate();
  frame_->DoModal(owner);
}

void WebAppWndBase::StampStartTime() {
  if (run_info_) run_info_->startTime = static_cast<uint64_t>(platform::NowMilliseconds());
}

bool WebAppWndBase::ShowWebApp() {
  std::unique_ptr<IVLBrowser> made = MakeBrowser();
  if (!made) {
    const char* engine = run_info_ && run_info_->engine == Engine::kWebKit ? "WebKit" : "control";
    LogPrint(LogLevel::kWarning, kLogTag, "appID:%u The %s engine gave no browser; nothing loads",
             run_info_ ? run_info_->appId : 0, engine);
    frame_->ShowFailPage(kMainBrowserId, true);
    return false;
  }
  IVLBrowser* browser = made.get();
  browser_table_->AddBrowser(std::move(made), /*main=*/true);
  current_browser_ = browser;
  OnBrowserCreated(*browser);
  CreateRegistry(kMainBrowserId, /*attach_events=*/true, /*with_registry=*/true);
  RegisterHostEvents();
  OnAfterShow();
  current_registry_ = browser_table_->GetRegistry(kMainBrowserId);
  platform::PostMessage(frame_window_, kMsgAddTab, kMainBrowserId,
                        static_cast<intptr_t>(browser->GetHwnd()));
  SendPushParam(run_info_->pushParam);

  uint32_t status = 0;
  GetLoginStatuCall(status, run_info_->classId);
  if (status != kLoginStatusOnline) {
    run_info_->online = false;
    platform::SendMessage(frame_window_, kMsgOnlineState, 0);
    if (!frame_->works_offline()) {
      OnNavigateError(kMainBrowserId, kFail, 0);
      return true;
    }
  }
  if (!StartBlankHelper()) NavigateMain();
  return true;
}

std::unique_ptr<IVLBrowser> WebAppWndBase::MakeBrowser() {
  if (!platform::IsWindow(frame_window_) || !run_info_) return nullptr;
  std::unique_ptr<IVLBrowser> browser;
  if (!BrowserFactory::Instance().CreateBrowser(run_info_->engine, &browser) || !browser) {
    return nullptr;
  }
  if (browser->Create(frame_window_, Rect{}) == WindowHandle::kNone) {
    browser->Destroy();
    platform::DeleteSoon(std::move(browser));
    return nullptr;
  }
  return browser;
}

void WebAppWndBase::CreateRegistry(BrowserId id, bool attach_events, bool with_registry) {
  if (with_registry) {
    auto registry = std::make_unique<BrowserServiceImpl>(run_info_.get(), *this);
    registry->InitModules();
    browser_table_->BindRegistry(id, std::move(registry));
    const RefPtr<WebExternal> external = platform::MakeRef<WebExternal>(run_info_.get());
    browser_table_->BindExternal(id, external.get());
  }
  if (attach_events) browser_table_->AttachEventHandler(id, this);
}

bool WebAppWndBase::StartBlankHelper() {
  std::unique_ptr<IVLBrowser> made = MakeBrowser();
  if (!made) return false;
  IVLBrowser* browser = made.get();
  blank_browser_id_ = browser_table_->AddBrowser(std::move(made), /*main=*/false);
  browser_table_->AttachEventHandler(blank_browser_id_, this);
  frame_->SetTimer(kBlankPageTimerId, kBlankPageDeadlineMs);
  browser->Navigate(GetBlankPageUrl());
  return true;
}

void WebAppWndBase::FinishBlankPage() {
  const BrowserId id = std::exchange(blank_browser_id_, kNoBrowserId);
  if (id == kNoBrowserId) return;
  frame_->KillTimer(kBlankPageTimerId);
  NavigateMain();
  browser_table_->DestroyBrowserById(id);
}

bool WebAppWndBase::NavigateMain() {
  if (!current_browser_ || !run_info_) return false;
  BeforeNavigateMain(*run_info_);
  std::u16string url = run_info_->appInfo->runUrl;
  AppendClientToken(url);
  frame_->KillTimer(kPageReadyTimerId);
  frame_->SetTimer(kPageReadyTimerId, kPageReadyProbeMs);
  page_probe_running_ = true;
  page_probe_asleep_ = false;
  if (OnlyFragmentDiffers(current_browser_->GetDocumentUrl(kPageUrlCapacity), url)) {
    return current_browser_->ExecuteScript(MakeMoveAndReloadScript(url));
  }
  return current_browser_->Navigate(url);
}

int32_t WebAppWndBase::AppendClientToken(std::u16string& url) {
  auto* app_info = FindModule<AppRunInfo>(current_registry_);
  if (!current_registry_) return 0;
  if (!app_info) return 1;
  if (const std::optional<uint32_t> token = app_info->AddToken(u"")) AppendTokenToUrl(url, *token);
  return 1;
}

std::u16string WebAppWndBase::GetStartUrl(RunInfo& /*run*/) { return {}; }

bool WebAppWndBase::NavigateInNewTokenTab(std::u16string url) {
  return OpenTab(std::move(url), /*attach_events=*/true, /*with_registry=*/true,
                 /*with_token=*/true);
}

bool WebAppWndBase::NavigateInNewBrowser(std::u16string_view url, bool attach_events,
                                         bool with_registry) {
  // A link that a page opens may lead anywhere: it gets no token.
  return OpenTab(std::u16string(url), attach_events, with_registry, /*with_token=*/false);
}

bool WebAppWndBase::OpenTab(std::u16string url, bool attach_events, bool with_registry,
                            bool with_token) {
  std::unique_ptr<IVLBrowser> made = MakeBrowser();
  if (!made) return false;
  IVLBrowser* browser = made.get();
  const BrowserId id = browser_table_->AddBrowser(std::move(made), /*main=*/false);
  CreateRegistry(id, attach_events, with_registry);
  auto* app_info = with_token ? FindModule<AppRunInfo>(browser_table_->GetRegistry(id)) : nullptr;
  if (app_info) {
    if (const std::optional<uint32_t> token = app_info->AddToken(u""))
      AppendTokenToUrl(url, *token);
  }
  browser->Navigate(url);
  platform::PostMessage(frame_window_, kMsgAddTab, static_cast<uintptr_t>(id),
                        static_cast<intptr_t>(browser->GetHwnd()));
  return true;
}

void WebAppWndBase::Reload() {
  if (!current_browser_ || !run_info_) return;
  const BrowserId id = browser_table_->FindBrowserId(current_browser_);
  if (id == kNoBrowserId) return;
  if (id != kMainBrowserId) {
    current_browser_->Reload();
    return;
  }
  GetStartUrl(*run_info_);
  StampStartTime();
  NavigateMain();
}

int32_t WebAppWndBase::Relaunch(RunInfo& run) {
  if (!run.pushParam.empty()) SendPushParam(run.pushParam);
  return 1;
}

int32_t WebAppWndBase::Activate() {
  platform::PostMessage(frame_window_, kMsgBringToFront);
  return 0;
}

intptr_t WebAppWndBase::OnClose(uint32_t code) {
  if (code != kCloseForExit || !platform::IsWindow(frame_window_)) return 0;
  if (auto* velmo = FindModule<IVelmoModule>(current_registry_)) {
    velmo->OnEvent("system.exit", MakeResultJson(kClientEvent, 0, "system.exit"));
  }
  // This object may be ended while the frame goes.
  platform::DestroyWindow(frame_window_);
  return 0;
}

void WebAppWndBase::NotifyClosed() {
  if (closed_sink_ && run_info_ && !torn_down_) closed_sink_->OnWindowClosed(run_info_->appId);
}

intptr_t WebAppWndBase::OnFrameMessage(const Message& message, bool& /*handled*/) {
  if (message.id == platform::kMsgClose) {
    current_browser_ = nullptr;
    current_registry_ = nullptr;
  }
  if (!browser_table_) return 1;
  bool taken = false;
  browser_table_->BroadcastWindowMessage(message, &taken);
  return taken ? 0 : 1;
}

HResult WebAppWndBase::PreTranslateMessage(const Message& message) {
  if (!current_browser_) return kFail;
  return TranslateKeys(message) ? kOk : kFail;
}

bool WebAppWndBase::KeyFilter(const Message& message, void* window) {
  return window && static_cast<WebAppWndBase*>(window)->TranslateKeys(message);
}

bool WebAppWndBase::TranslateKeys(const Message& message) {
  if (torn_down_) return false;
  if (HandleF5(message) || HandleEscape(message)) return true;
  return current_browser_ && current_browser_->PreTranslateMessage(message) == kOk;
}

bool WebAppWndBase::HandleF5(const Message& message) {
  if (message.id != platform::kMsgKeyDown || message.wparam != platform::kKeyF5) return false;
  const WindowHandle focus = platform::GetFocus();
  if (focus == WindowHandle::kNone) return false;
  if (focus != frame_window_ && !platform::IsChildWindow(frame_window_, focus)) return false;
  Reload();
  return true;
}

bool WebAppWndBase::HandleEscape(const Message& message) {
  if (message.id != platform::kMsgKeyDown || message.wparam != platform::kKeyEscape) return false;
  if (!platform::IsChildWindow(frame_window_, platform::GetFocus())) return false;
  if (platform::IsZoomed(frame_window_) && platform::IsIconic(frame_window_)) return false;
  return platform::PostMessage(frame_window_, kMsgLeaveFullScreen);
}

std::u16string WebAppWndBase::GetPageUrl(IVLBrowser& browser) const {
  return page_url_ == PageUrl::kDocument ? browser.GetDocumentUrl(kPageUrlCapacity)
                                         : browser.GetAppFrameUrl(kPageUrlCapacity);
}

IPerformAgent& WebAppWndBase::GetPerformAgent() { return MonitorMgr::Instance(); }

void WebAppWndBase::LogMemoryUse() {
  if (run_info_) PerfUtil::PerfLog::Instance().CallLogAppMenInfo(run_info_->appId);
}

void WebAppWndBase::SetupDialogFrame(RunInfo& run, int page_width, int page_height,
                                     std::u16string_view title) {
  run.width = page_width;
  run.height = page_height;
  run.appInfo->showMaxButton = false;
  run.appInfo->showMinButton = false;
  frame_->SetPageSize(page_width, page_height);
  frame_->ShowMaxButton(false);
  frame_->ShowMinButton(false);
  frame_->SetFixedSize(true);
  frame_->SetSimpleFrame(true);
  frame_->SetTitle(title);
}

}  // namespace velmo
