// How an app window answers its frame's messages, its browsers' page events and the shell's
// events.

#include <optional>
#include <utility>

#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "webapp/browser/browser_table.h"
#include "webapp/browser/perf_log.h"
#include "webapp/common/log.h"
#include "webapp/common/securityorigin.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/url_helpers.h"
#include "webapp/common/window_messages.h"
#include "webapp/host_calls.h"
#include "webapp/host_events.h"
#include "webapp/interfaces/velmo_module.h"
#include "webapp/modules/extern_url_mgr.h"
#include "webapp/script/result_json.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/web_app_wnd_base.h"
#include "webapp/windows/window_constants.h"

namespace velmo {
// The result is 0 for every message. Only some cases write `handled`; in the rest the value the
// caller passed in stands. `id` is read from wparam up front, but it is a tab's id only for the
// tab messages: a timer message carries its timer id there and kMsgFirstQuery an address.
intptr_t WebAppWndBase::OnAppMessage(const Message& message, bool& handled) {
  const auto id = static_cast<BrowserId>(message.wparam);
  switch (message.id) {
    case platform::kMsgTimer:
      OnTimer(message.wparam);
      break;
    case kMsgRate:
      handled = false;
      // Returns only after the rating window's modal loop has ended. This window may have been
      // ended meanwhile, so `handled` is set beforehand and no member is touched afterwards.
      ShowRatingWindow();
      break;
    case kMsgShare:
      handled = false;
      ShareFromTitleBar();
      break;
    case kMsgFeedback:
      handled = false;
      if (run_info_) FeedbackCall(run_info_->classId);
      break;
    case kMsgRetry:
      handled = false;
      Reload();
      break;
    case kMsgReportCode:
      // The pointer form of any_cast gives null when the payload holds another type, so a sender
      // must pack exactly a std::u16string_view, whose text has to live until this call is over.
      if (const auto* code = std::any_cast<std::u16string_view>(&message.payload)) {
        if (run_info_) ReportButton(*code, run_info_->classId);
      }
      break;
    case kMsgReportApp:
      handled = false;
      ShowReportWindow();
      break;
    case kMsgOfflineAction:
      if (run_info_) OfflineLogicCall(frame_window_, run_info_->classId);
      break;
    case kMsgFirstQuery:
      // wparam is the address of the sender's own bool, and the answer is written straight through
      // it. The variable must therefore still exist while the message is handled. Without a record
      // it keeps the value the sender gave it.
      if (auto* answer = reinterpret_cast<bool*>(message.wparam); answer && run_info_) {
        FirstQueryCall(*answer, run_info_->classId);
      }
      break;
    case kMsgFrameDestroyed:
      handled = true;
      NotifyClosed();
      break;
    case kMsgOpenPayment:
      // A payload that is not a std::u16string arrives as null, which OpenPayWindow ignores.
      OpenPayWindow(std::any_cast<std::u16string>(&message.payload));
      break;
    case kMsgCloseTab:
      CloseBrowser(id, static_cast<BrowserId>(message.lparam));
      break;
    case kMsgRemoveTab:
      DestroyBrowserById(id);
      break;
    case kMsgActivateTab:
      SelectBrowser(static_cast<BrowserId>(message.lparam));
      break;
    case kMsgGoBack:
      if (IVLBrowser* browser = FindBrowser(id)) browser->GoBack();
      break;
    case kMsgGoForward:
      if (IVLBrowser* browser = FindBrowser(id)) browser->GoForward();
      break;
    case kMsgRefresh:
      RefreshBrowser(id);
      break;
    case kMsgStop:
      if (IVLBrowser* browser = FindBrowser(id)) browser->Stop();
      break;
    default:
      break;
  }
  return 0;
}

// Serves two timers. The blank page's tick is one of three ways to FinishBlankPage, beside a
// completed load and a failed one, so the app's page does not depend on the engine reporting
// either. The probe's tick is dropped once the probe has ended or no tab is current.
void WebAppWndBase::OnTimer(uintptr_t timer_id) {
  if (timer_id == kBlankPageTimerId) {
    FinishBlankPage();
    return;
  }
  if (timer_id != kPageReadyTimerId || !page_probe_running_ || !current_browser_) return;
  IVLBrowser* browser = current_browser_;
  browser->OnTimer(timer_id);
  // The answer changes only when the page reports its documents, and the browser then posts the
  // next tick: meanwhile the timer would wake the process fifty times a second for nothing.
  const bool asleep =
      page_probe_running_ && browser == current_browser_ && browser->WatchPageReady(frame_window_);
  // The exchange stores the new state and yields the old one, so the timer is touched only on a
  // change. If the tick ended the probe through OnScrollDone, both values are false and the
  // function returns here; otherwise the timer just killed would be set again.
  if (asleep == std::exchange(page_probe_asleep_, asleep)) return;
  if (asleep) {
    frame_->KillTimer(kPageReadyTimerId);
  } else {
    frame_->SetTimer(kPageReadyTimerId, kPageReadyProbeMs);
  }
}

// Sets the timer again only if the probe was asleep and is still running. An awake probe already
// has its timer, and a finished one must not get a new one.
void WebAppWndBase::WakePageProbe() {
  if (!std::exchange(page_probe_asleep_, false) || !page_probe_running_) return;
  frame_->SetTimer(kPageReadyTimerId, kPageReadyProbeMs);
}

// Page events.

HResult WebAppWndBase::OnStatusTextChange(BrowserId /*id*/, std::u16string_view /*text*/) {
  return kOk;
}

HResult WebAppWndBase::OnNavigateError(BrowserId id, HResult /*error*/, uint32_t /*reserved*/) {
  // The blank page only warms the engine up; the app's page goes ahead without it.
  if (id == blank_browser_id_) {
    FinishBlankPage();
    return kOk;
  }
  frame_->ShowFailPage(id, true);
  return kOk;
}

HResult WebAppWndBase::Reserved2(BrowserId /*id*/) { return kOk; }

HResult WebAppWndBase::OnDocumentComplete(BrowserId id) {
  OnLoadingComplete(id);
  return kOk;
}

// The blank page is sorted out first, so it never reaches the tab title, the start picture or the
// load log.
void WebAppWndBase::OnLoadingComplete(BrowserId id) {
  if (id == blank_browser_id_) {
    FinishBlankPage();
    return;
  }
  if (!run_info_) return;
  platform::PostMessage(frame_window_, kMsgPageLoaded, static_cast<uintptr_t>(id));
  // The main tab of a window that goes by its app frame keeps the picture here, since its document
  // completing does not mean that the app inside has loaded.
  if (id != kMainBrowserId || page_url_ == PageUrl::kDocument) frame_->HideStartPicture(id);
  PerfUtil::PerfLog::Instance().LogAppTimestamp(run_info_->appId, PerfUtil::kStagePageLoaded);
  LogPrint(LogLevel::kPerformance, "PerfStand.WebApp.LoadingComplete", "%u", run_info_->appId);

  IVLBrowser* browser = FindBrowser(id);
  std::optional<std::u16string> title = browser ? browser->GetTitle() : std::nullopt;
  if (!title) return;
  // The platform's wrapper page has a fixed title of its own, so the tab shows the app's name
  // instead.
  if (*title == kVmPageTitle) *title = run_info_->appInfo->appName;
  // A page without a title is known by its address, not left "loading".
  if (title->empty()) *title = browser->GetDocumentUrl(kPageUrlCapacity);
  // One place of the capacity is left free: with a capacity of 64, at most 63 characters would be
  // posted. The text travels inside the message, so it outlives this call.
  std::u16string shown(platform::CutText(*title, kTabTitleCapacity - 1));
  platform::PostMessage(frame_window_, kMsgTabTitle, static_cast<uintptr_t>(id), 0,
                        std::move(shown));
}

HResult WebAppWndBase::OnLoadingText(BrowserId id, uint32_t /*step*/, std::u16string_view text) {
  frame_->SetTabLoadingText(id, text);
  return kOk;
}

HResult WebAppWndBase::GetAppId(BrowserId /*id*/, uint32_t* app_id) {
  if (!app_id) return kOkFalse;
  *app_id = run_info_ ? run_info_->appId : 0;
  return kOk;
}

// kOk means the link was dealt with here, in a tab or through ExternUrlMgr; kFail means this
// window opened nothing. In a multi-tab app the new tab gets a registry, and with it script
// objects, only when the app is the personal center.
HResult WebAppWndBase::OnNewWindow(BrowserId /*id*/, std::u16string_view url, bool user_initiated) {
  if (!run_info_) return kFail;
  if (run_info_->appInfo->multiTab) {
    NavigateInNewBrowser(url, /*attach_events=*/true,
                         /*with_registry=*/run_info_->appId == kPersonalCenterId);
    return kOk;
  }
  // Pages of the platform's own sites open their links as they like.
  if (current_browser_ &&
      IsUrlInDomains(platform::Setting::kTrustedDomains, GetPageUrl(*current_browser_))) {
    return kFail;
  }
  ExternUrlMgr::Instance().OpenExternalLink(run_info_->appId, WideToUtf8(url), user_initiated,
                                            this);
  return kOk;
}

HResult WebAppWndBase::ExecuteScript(BrowserId /*id*/, std::u16string_view script) {
  if (!current_browser_) return kFail;
  return current_browser_->ExecuteScript(script) ? kOk : kFail;
}

// Ends the probe that NavigateMain started. Clearing both flags matters: a later tab switch calls
// WakePageProbe, which then finds nothing to wake.
HResult WebAppWndBase::OnScrollDone(BrowserId /*id*/) {
  frame_->KillTimer(kPageReadyTimerId);
  page_probe_running_ = false;
  page_probe_asleep_ = false;
  return kOk;
}

// The direction marked kCommandUnchanged is the one the event is not about. With `forward`
// unchanged, `enabled` is the state of the back button; with only `back` unchanged, that of the
// forward button. If neither is marked, nothing is posted.
HResult WebAppWndBase::OnCommandStateChange(BrowserId id, bool enabled, int forward, int back) {
  if (forward == kCommandUnchanged) {
    platform::PostMessage(frame_window_, kMsgBackState, static_cast<uintptr_t>(id), enabled);
  } else if (back == kCommandUnchanged) {
    platform::PostMessage(frame_window_, kMsgForwardState, static_cast<uintptr_t>(id), enabled);
  }
  return kOk;
}

// Tabs.

IVLBrowser* WebAppWndBase::FindBrowser(BrowserId id) const {
  return browser_table_ ? browser_table_->GetBrowser(id) : nullptr;
}

// Browser and registry change together, so the two never belong to different tabs. An unknown id
// clears both. A browser that was found implies that the table exists, hence no second check.
void WebAppWndBase::SelectBrowser(BrowserId id) {
  current_browser_ = id == kNoBrowserId ? nullptr : FindBrowser(id);
  current_registry_ = current_browser_ ? browser_table_->GetRegistry(id) : nullptr;
  // The browser that watched its page is no longer the one probed.
  WakePageProbe();
}

// Equal ids mean that no tab follows, so nothing stays selected. Closing 3 with next 5 selects 5
// first and then destroys 3, so the current pointers never refer to a destroyed browser. The frame
// learns the outcome from lparam: 0, or kFail.
HResult WebAppWndBase::CloseBrowser(BrowserId id, BrowserId next_id) {
  SelectBrowser(id == next_id ? kNoBrowserId : next_id);
  const HResult result = DestroyBrowserById(id);
  platform::PostMessage(frame_window_, kMsgRemoveTab, static_cast<uintptr_t>(id),
                        Succeeded(result) ? 0 : kFail);
  return result;
}

HResult WebAppWndBase::DestroyBrowserById(BrowserId id) {
  IVLBrowser* browser = FindBrowser(id);
  if (!browser) return kFail;
  // Must come before the destruction, or current_browser_ and current_registry_ would be left
  // dangling.
  if (browser == current_browser_) SelectBrowser(kNoBrowserId);
  return browser_table_->DestroyBrowserById(id) ? kOk : kFail;
}

void WebAppWndBase::RefreshBrowser(BrowserId id) {
  IVLBrowser* browser = FindBrowser(id);
  if (!browser) return;
  // On a page of the platform's origin the app sits in a frame, and only that frame is loaded
  // again; the page around it stays.
  if (UrlOrigin(browser->GetDocumentUrl(kPageUrlCapacity)).IsVmOrigin()) {
    browser->ReloadAppFrame();
  } else {
    browser->Reload();
  }
}

// The shell's events.

void WebAppWndBase::RegisterHostEvents() {
  const ClassId class_id = run_info_->classId;
  AddNetConnectListener({this, [this] { SendNetConnect(); }}, class_id);
  AddNetDisconnectListener({this, [this] { SendNetDisconnect(); }}, class_id);
  AddLoginSuccessListener({this, [this] { SendLoginSuccess(); }}, class_id);
  GetVelmoIDCallbackCall(run_info_->appId,
                         {this, [this](const std::u16string& id) { BroadcastVelmoId(id); }},
                         class_id);
}

namespace {

// The event's name is used twice: to address the event and inside its JSON body, with result code
// 0.
void SendToAll(BrowserTable& table, std::string_view name) {
  table.SendClientEventToAll(name, MakeResultJson(kClientEvent, 0, name));
}

}  // namespace

// The open pages hear of the change first; then the record and the frame's online state follow.
void WebAppWndBase::SendNetConnect() {
  SendToAll(*browser_table_, "system.netConnect");
  run_info_->online = true;
  platform::PostMessage(frame_window_, kMsgOnlineState, 1);
}

void WebAppWndBase::SendNetDisconnect() {
  SendToAll(*browser_table_, "system.netDisconnect");
  run_info_->online = false;
  platform::PostMessage(frame_window_, kMsgOnlineState, 0);
}

void WebAppWndBase::SendLoginSuccess() { SendToAll(*browser_table_, "system.loginSuccess"); }

// Unlike the other events, this one sends the bare id as UTF-8, with no JSON around it.
void WebAppWndBase::BroadcastVelmoId(const std::u16string& velmo_id) {
  browser_table_->SendClientEventToAll("system.velmoID", WideToUtf8(velmo_id));
}

// Reaches the current tab only, and is dropped when that tab has no velmo module. The parameter
// goes out in two forms: "a=1" is kept as a JSON envelope with the data {"pushParam": "a=1"}, then
// passed to the page's handler as a parameter object. If no such object can be made, the envelope
// alone remains.
void WebAppWndBase::SendPushParam(std::u16string_view push_param) {
  auto* velmo = FindModule<IVelmoModule>(current_registry_);
  if (!velmo) return;
  const std::string text = WideToUtf8(push_param);
  velmo->KeepEnvelope(u"app.pushParam",
                      MakeResultJsonWithData(kClientEvent, 0, "app.pushParam",
                                             platform::Json::Object({{"pushParam", text}})));
  if (RefPtr<IJsonParam> param = velmo->NewParam()) {
    param->AddValue(u"pushParam", Variant(std::u16string(push_param)));
    velmo->InvokeOrKeep(u"app.pushParam", param.get());
  }
  LogPrint(LogLevel::kInfo, kLogTag, "appID:%u Event.PushParam = %s", run_info_->appId,
           text.c_str());
}

}  // namespace velmo
