#include "webapp/browser/web_page_event_handler.h"

#include "platform/base/text.h"
#include "platform/control/browser_control.h"
#include "platform/control/control_types.h"
#include "platform/control/navigation_report.h"
#include "webapp/browser/web_ctrl.h"
#include "webapp/common/log.h"

namespace velmo {
namespace {

using platform::GetTextValue;
using platform::InvokeKind;

uint32_t GetNumber(const Variant& value) {
  if (const auto* number = std::get_if<int32_t>(&value)) return static_cast<uint32_t>(*number);
  if (const auto* number = std::get_if<uint32_t>(&value)) return *number;
  return 0;
}

void SetCancel(const Variant& value) {
  if (const auto* cancel = std::get_if<bool*>(&value); cancel && *cancel) **cancel = true;
}

}  // namespace

bool WebPageEventHandler::Attach(WebCtrl* owner) {
  owner_ = owner;
  if (!owner) return false;
  platform::BrowserControl* control = owner->host() ? owner->host()->QueryControl() : nullptr;
  if (!control) return false;
  SetTopBrowser(control->GetBrowserObject());
  cookie_ = control->Advise(this);
  return true;
}

bool WebPageEventHandler::Detach() {
  if (!browser_) return false;
  platform::BrowserControl* control =
      owner_ && owner_->host() ? owner_->host()->QueryControl() : nullptr;
  if (control) control->Unadvise(cookie_);
  cookie_ = 0;
  browser_ = nullptr;
  receiver_ = nullptr;
  return true;
}

HResult WebPageEventHandler::SetEventSink(IVLBrowserEvent* receiver) {
  receiver_ = receiver;
  return 1;
}

void WebPageEventHandler::NotifyPageReady() {
  if (receiver_) receiver_->OnScrollDone();
}

HResult WebPageEventHandler::Invoke(DispId id, InvokeKind, Arguments arguments, Variant*) {
  switch (id) {
    case platform::kEventStatusTextChange:
      if (arguments.size() >= 1 && receiver_)
        receiver_->OnStatusTextChange(GetTextValue(arguments[0]));
      break;
    case platform::kEventCommandStateChange:
      OnCommandStateChange(arguments);
      break;
    case platform::kEventBeforeNavigate2:
      OnBeforeNavigate(arguments);
      break;
    case platform::kEventDocumentComplete:
      OnDocumentComplete(arguments);
      break;
    case platform::kEventNavigateError:
      OnNavigateError(arguments);
      break;
    case platform::kEventNewWindow3:
      OnNewWindow(arguments);
      break;
    default:
      break;
  }
  return kOk;
}

bool WebPageEventHandler::IsTopBrowser(const Variant& browser) const {
  const auto* object = std::get_if<RefPtr<Dispatch>>(&browser);
  return object && *object && browser_ && object->get() == browser_;
}

void WebPageEventHandler::OnCommandStateChange(Arguments arguments) {
  if (arguments.size() < 2 || !receiver_) return;
  const int32_t command = static_cast<int32_t>(GetNumber(arguments[0]));
  const auto* flag = std::get_if<bool>(&arguments[1]);
  const bool enabled = flag && *flag;
  if (command == platform::kCommandNavigateBack) {
    receiver_->OnCommandStateChange(enabled, kCommandUnchanged, enabled);
  } else if (command == platform::kCommandNavigateForward) {
    receiver_->OnCommandStateChange(enabled, enabled, kCommandUnchanged);
  }
}

void WebPageEventHandler::OnBeforeNavigate(Arguments arguments) {
  if (arguments.size() < 7 || !receiver_) return;
  const std::u16string_view text =
      platform::GetLoadingText(GetTextValue(arguments[1]), IsTopBrowser(arguments[0]));
  if (!text.empty()) receiver_->OnLoadingText(0, text);
}

void WebPageEventHandler::OnDocumentComplete(Arguments arguments) {
  if (arguments.size() < 2) return;
  if (IsTopBrowser(arguments[0])) {
    if (platform::EqualsIgnoringCase(GetTextValue(arguments[1]), u"about:blank")) return;
    if (receiver_) receiver_->OnDocumentComplete();
    return;
  }
  if (!expect_frame_complete_) return;
  expect_frame_complete_ = false;
  if (receiver_) receiver_->OnDocumentComplete();
}

void WebPageEventHandler::OnNavigateError(Arguments arguments) {
  if (arguments.size() < 5) return;
  const uint32_t status = GetNumber(arguments[3]);
  uint32_t app_id = 0;
  if (receiver_) receiver_->GetAppId(&app_id);
  // The control adds the engine's reason after the arguments that the event always has.
  const std::u16string reason = arguments.size() > 5 ? GetTextValue(arguments[5]) : u"";
  platform::LogNavigateError(status, app_id, reason);
  const bool is_http = (status & 0x80000000) == 0;
  const uint32_t error = is_http ? 0 : status;
  if (error == platform::kNavigateCannotConnect) SetCancel(arguments[4]);
  if (!IsTopBrowser(arguments[0]) || !receiver_) return;
  if (platform::IsReportedNavigateStatus(status))
    receiver_->OnNavigateError(static_cast<HResult>(error), 0);
}

void WebPageEventHandler::OnNewWindow(Arguments arguments) {
  if (arguments.size() < 5 || !receiver_) return;
  const uint32_t flags = GetNumber(arguments[2]);
  const bool user_initiated =
      (flags & (platform::kNewWindowUserInitiated | platform::kNewWindowFirst)) != 0;
  const std::u16string url = GetTextValue(arguments[4]);
  if (receiver_->OnNewWindow(url, user_initiated) >= 0) SetCancel(arguments[1]);
}

}  // namespace velmo
