#include "webapp/modules/window_module.h"

#include "platform/base/clock.h"
#include "platform/base/settings.h"
#include "platform/base/url.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/url_helpers.h"
#include "webapp/common/window_messages.h"
#include "webapp/host_calls.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/interfaces/module_host.h"
#include "webapp/modules/extern_url_mgr.h"
#include "webapp/script/result_json.h"

namespace velmo {
namespace {

using platform::Json;

constexpr size_t kMaxPaymentUrlLength = 2048;

constexpr char16_t kAuthorizeQuery[] = u"/velmo2auth?clientuin=$UIN$&clientkey=$KEY$&keyindex=18";

}  // namespace

std::u16string BuildAuthorizeUrl(const AppInfoRecord& app_info) {
  return FillPlaceholders(
      platform::GetSetting(platform::Setting::kLoginUrl) + kAuthorizeQuery,
      {{u"$UIN$", NumberToWide(app_info.userNumber)}, {u"$KEY$", app_info.clientKey}});
}

bool WindowModuleImpl::FetchModules() {
  if (!velmo_) velmo_ = FindModule<IVelmoModule>(owner());
  if (!run_info_) {
    auto* app_info = FindModule<AppRunInfo>(owner());
    run_info_ = app_info ? app_info->GetRunInfo() : nullptr;
  }
  return velmo_ && run_info_;
}

bool WindowModuleImpl::Init() {
  FetchModules();
  return true;
}

int32_t WindowModuleImpl::PostToFrame(MessageId id, uintptr_t wparam, intptr_t lparam) {
  FetchModules();
  if (run_info_) platform::PostMessage(run_info_->frameWnd, id, wparam, lparam);
  return 0;
}

int32_t WindowModuleImpl::Close() { return PostToFrame(kMsgScriptClose); }
int32_t WindowModuleImpl::FullScreen() { return PostToFrame(kMsgScriptFullScreen); }
int32_t WindowModuleImpl::FlashWindow() { return PostToFrame(kMsgScriptFlash); }
int32_t WindowModuleImpl::Minimize() { return PostToFrame(kMsgScriptMinimize); }
int32_t WindowModuleImpl::Maximize() { return PostToFrame(kMsgScriptMaximize); }
int32_t WindowModuleImpl::Restore() { return PostToFrame(kMsgScriptRestore); }
int32_t WindowModuleImpl::SetCurrent() { return PostToFrame(kMsgBringToFront); }
int32_t WindowModuleImpl::Reload() { return PostToFrame(kMsgScriptReload); }
int32_t WindowModuleImpl::RemoveLoading() { return PostToFrame(kMsgRemoveLoading); }

int32_t WindowModuleImpl::SetPageSize(int32_t width, int32_t height) {
  return PostToFrame(kMsgScriptPageSize, static_cast<uintptr_t>(width), height);
}

int32_t WindowModuleImpl::SetWinPos(int32_t x, int32_t y) {
  return PostToFrame(kMsgScriptMove, static_cast<uintptr_t>(x), y);
}

int32_t WindowModuleImpl::SetWinSize(int32_t width, int32_t height) {
  return PostToFrame(kMsgScriptResize, static_cast<uintptr_t>(width), height);
}

int32_t WindowModuleImpl::SetTitle(OptionalText title) {
  FetchModules();
  if (run_info_) {
    platform::PostMessage(run_info_->frameWnd, kMsgScriptTitle, 0, 0,
                          WideToUtf8(title.value_or(u"")));
  }
  return 0;
}

int32_t WindowModuleImpl::PostPageMessage(std::u16string_view event_name, Dispatch* object) {
  if (!FetchModules() || !platform::IsWindow(run_info_->frameWnd)) return 0;
  velmo_->InvokeCallbackWithDispatch(event_name, object);
  return 0;
}

int32_t WindowModuleImpl::Open(OptionalText url, OptionalText type, OptionalText parameter,
                               int32_t /*width*/, int32_t /*height*/) {
  if (!type) return 1;
  if (*type == u"authorize") {
    OpenAuthorizeWindow(url, parameter);
  } else if (*type == u"pay") {
    if (url && IsUrlInDomains(platform::Setting::kPayDomains, *url)) OpenPayWindow(*url);
  } else if (*type == u"tab") {
    auto* app_info = FindModule<AppRunInfo>(owner());
    const auto token = url && app_info ? app_info->AddToken(*url) : std::nullopt;
    if (!token) return 1;
    PostToFrame(kMsgOpenTokenTab, *token);
  }
  return 0;
}

void WindowModuleImpl::OpenPayWindow(std::u16string_view url) {
  if (url.empty() || url.size() > kMaxPaymentUrlLength || !FetchModules()) return;
  payment_url_ = url;
  // The frame gets its own copy, which outlives this module if need be.
  platform::PostMessage(run_info_->frameWnd, kMsgOpenPayment, 0, 0, payment_url_);
}

void WindowModuleImpl::OpenAuthorizeWindow(OptionalText url, OptionalText parameter) {
  if (!FetchModules()) return;
  const std::u16string_view extra = parameter.value_or(u"");
  const std::u16string target =
      url && !url->empty() ? std::u16string(extra)
                           : BuildAuthorizeUrl(*run_info_->appInfo) + std::u16string(extra);
  // The window shows whatever it is given, so only a web page is.
  if (target.empty() || !platform::IsWebUrl(target)) return;
  owner()->GetHost().RunAuthorizeWindow(target);
}

int32_t WindowModuleImpl::NotifyParent(OptionalText type, OptionalText result) {
  if (!type || !result || *type != u"pay" || !FetchModules()) return 0;
  if (*result == u"retry") {
    opener_told_ = false;
    platform::PostMessage(run_info_->openerWnd, kMsgPaymentState, kPaymentRetry);
  } else if (*result == u"stateChange") {
    TellOpener(kPaymentChanged);
  }
  return 0;
}

void WindowModuleImpl::TellOpener(uintptr_t state) {
  opener_told_ = true;
  platform::PostMessage(run_info_->openerWnd, kMsgPaymentState, state);
}

void WindowModuleImpl::FireEvent(const char* name, const platform::Json& data) {
  if (!FetchModules()) return;
  velmo_->OnEvent(name, data ? MakeResultJsonWithData(kClientEvent, 0, name, data)
                             : MakeResultJson(kClientEvent, 0, name));
}

void WindowModuleImpl::OnSize(const Message& message) {
  if (message.wparam == platform::kSizeMinimized) {
    FireEvent("window.min");
  } else if (message.wparam == platform::kSizeMaximized) {
    FireEvent("window.max");
  } else {
    const Point size = platform::UnpackPoint(message.lparam);
    FireEvent("window.resize", Json::Object({{"cx", size.x}, {"cy", size.y}}));
  }
}

void WindowModuleImpl::OnSysCommand(uintptr_t command) {
  if (command == platform::kSysMaximize) FireEvent("window.max");
  if (command == platform::kSysMinimize) FireEvent("window.min");
  if (command == platform::kSysRestore) FireEvent("window.restore");
}

void WindowModuleImpl::OnPaymentState(uintptr_t state) {
  const char* name = state == kPaymentRetry     ? "retry"
                     : state == kPaymentChanged ? "change"
                                                : nullptr;
  if (name) FireEvent("payment.stateChange", Json::Object({{"state", name}}));
}

intptr_t WindowModuleImpl::OnWindowMessage(const Message& message, bool& handled) {
  switch (message.id) {
    case platform::kMsgSize:
      handled = false;
      OnSize(message);
      break;
    case platform::kMsgClose:
      handled = false;
      OnWindowClose();
      break;
    case platform::kMsgActivateApp:
      // A frame that has gone is no longer anything.
      if (message.wparam == 1) {
        FireEvent("window.setCurrent");
      } else if (FetchModules() && platform::IsWindow(run_info_->frameWnd)) {
        FireEvent("window.setNotCurrent");
      }
      break;
    case platform::kMsgSysCommand:
      OnSysCommand(message.wparam);
      break;
    case kMsgEnterFullScreen:
      FireEvent("window.fullScreen");
      break;
    case kMsgPaymentState:
      handled = true;
      OnPaymentState(message.wparam);
      break;
    default:
      break;
  }
  return 0;
}

void WindowModuleImpl::OnWindowClose() {
  // Only the page's event needs the velmo module; the rest is the window's own bookkeeping.
  FetchModules();
  if (!run_info_) return;
  if (!opener_told_ && run_info_->openerWnd != WindowHandle::kNone) TellOpener(kPaymentChanged);
  owner()->GetHost().LogMemoryUse();
  // The page may end the browser here; what follows needs only the record.
  RunInfo* run_info = run_info_;
  FireEvent("window.close");
  ExternUrlMgr::Instance().CancelOwnerLinks(run_info->appId);
  const uint32_t seconds = (platform::GetTickCount() - run_info->startTick) / 1000;
  AppDurationReportCall(run_info->appId, static_cast<uint16_t>(seconds), run_info->classId);
}

}  // namespace velmo
