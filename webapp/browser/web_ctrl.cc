#include "webapp/browser/web_ctrl.h"

#include "platform/base/text.h"
#include "platform/control/control_types.h"
#include "platform/window/message_loop.h"
#include "webapp/browser/browser_hooks.h"

namespace velmo {
namespace {

constexpr std::u16string_view kBlankPage = u"about:blank";

}  // namespace

std::u16string FitToBuffer(std::u16string_view text, size_t capacity) {
  return std::u16string(platform::CutText(text, capacity == 0 ? 0 : capacity - 1));
}

WebCtrl::WebCtrl() = default;

WebCtrl::~WebCtrl() {
  if (handle() != WindowHandle::kNone) platform::DestroyWindow(handle());
  OnNcDestroy();
}

WindowHandle WebCtrl::CreateCtrlWindow(WindowHandle parent, const Rect& rect) {
  return CreateWindow({.kind = platform::WindowKind::kChild,
                       .parent = parent,
                       .rect = rect,
                       .class_name = kClassName,
                       .visible = true});
}

HResult WebCtrl::Create(std::u16string_view class_id) {
  if (!host_) host_ = std::make_unique<IEWebHost>();
  host_->SetSite(&service_);
  host_->SetExternalDispatch(external_);
  host_->SetAmbientDispatch(&ambient_);
  host_->SetExternalUIHandler(&ui_handler_);
  ui_handler_.SetOwner(this);
  ui_handler_.SetExternal(external_);
  const HResult created = host_->CreateControl(class_id, handle());
  if (platform::BrowserControl* browser = control()) {
    browser->RegisterAsDropTarget(false);
    events_.Attach(this);
    browser->Navigate(kBlankPage);
  }
  InstallExternalHook(this);
  return created;
}

HResult WebCtrl::Navigate(std::u16string_view url) {
  platform::BrowserControl* browser = control();
  return browser ? browser->Navigate(url, 0, headers_) : kFail;
}

HResult WebCtrl::Reload() {
  platform::BrowserControl* browser = control();
  if (!browser) return kFail;
  const std::optional<std::u16string> location = browser->GetLocationUrl();
  if (!location) return kOkFalse;
  return browser->Navigate(
      *location, platform::kNavigateNoHistory | platform::kNavigateNoReadFromCache, headers_);
}

HResult WebCtrl::ReloadAppFrame() {
  events_.ExpectFrameComplete();
  platform::BrowserControl* browser = control();
  return browser ? browser->RefreshAppFrame() : kFail;
}

HResult WebCtrl::GoBack() {
  platform::BrowserControl* browser = control();
  return browser ? browser->GoBack() : kFail;
}

HResult WebCtrl::GoForward() {
  platform::BrowserControl* browser = control();
  return browser ? browser->GoForward() : kFail;
}

HResult WebCtrl::Stop() {
  platform::BrowserControl* browser = control();
  return browser ? browser->Stop() : kFail;
}

HResult WebCtrl::PreTranslateMessage(const Message* message) {
  if (!message) return kFail;
  platform::BrowserControl* browser = control();
  if (!platform::IsWindowVisible(handle()) || !browser) return 1;
  const WindowHandle document = browser->GetDocumentWindow();
  if (message->window != document && !platform::IsChildWindow(document, message->window)) return 1;
  return browser->TranslateAccelerator(*message) == kOk ? 0 : 1;
}

HResult WebCtrl::ExecuteScript(std::u16string_view script) {
  platform::BrowserControl* browser = control();
  return browser ? browser->RunScript(script) : kFail;
}

HResult WebCtrl::SetExternal(Dispatch* external) {
  if (!external || !host_) return kFail;
  external_ = external;
  ui_handler_.SetExternal(external);
  return host_->SetExternalDispatch(external);
}

HResult WebCtrl::SetEventHandler(IVLBrowserEvent* receiver) {
  return events_.SetEventSink(receiver);
}

HResult WebCtrl::SetScrollBars(bool show) {
  if (!show) ui_handler_.SetExtraFlags(platform::kHostInfoScrollNo);
  return kOk;
}

HResult WebCtrl::OnTimer(uintptr_t timer_id) {
  platform::BrowserControl* browser = control();
  if (timer_id != kPageReadyTimerId || !browser) return kOkFalse;
  if (browser->IsAppFrameReady()) events_.NotifyPageReady();
  return kOk;
}

bool WebCtrl::WatchPageReady(WindowHandle window) {
  platform::BrowserControl* browser = control();
  return browser && browser->WatchAppFrame([window] {
    platform::PostMessage(window, platform::kMsgTimer, kPageReadyTimerId);
  });
}

HResult WebCtrl::GetDocumentUrl(std::u16string* url, size_t capacity) {
  if (!url) return kNullPointer;
  platform::BrowserControl* browser = control();
  if (!browser || capacity == 0) return kFail;
  const std::u16string document = browser->GetDocumentUrl();
  if (document.empty()) return kFail;
  *url = FitToBuffer(document, capacity);
  return kOk;
}

HResult WebCtrl::GetAppFrameUrl(std::u16string* url, size_t capacity) {
  if (!url) return kNullPointer;
  platform::BrowserControl* browser = control();
  if (!browser || capacity == 0) return kFail;
  const std::u16string frame = browser->GetAppFrameUrl();
  if (frame.empty()) return kFail;
  *url = FitToBuffer(frame, capacity);
  return kOk;
}

std::optional<std::u16string> WebCtrl::GetTitle() {
  platform::BrowserControl* browser = control();
  if (!browser || !browser->GetLocationUrl()) return std::nullopt;
  title_ = platform::ReplaceAll(platform::ReplaceAll(browser->GetTitle(), u"<B>", u""), u"</B>", u"");
  return title_;
}

HResult WebCtrl::AppendRequestHeader(OptionalText name, OptionalText value) {
  if (!name || !value) return kInvalidArgument;
  headers_.append(*name).append(u": ").append(*value).append(u"\r\n");
  return kOk;
}

std::optional<intptr_t> WebCtrl::ProcessWindowMessage(const Message& message) {
  switch (message.id) {
    case platform::kMsgSize:
      if (platform::BrowserControl* browser = control())
        browser->Resize(Rect::At({0, 0}, platform::GetClientRect(handle()).size()));
      return std::nullopt;
    case platform::kMsgDestroy:
      OnNcDestroy();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

void WebCtrl::OnNcDestroy() {
  // No page event reaches the receiver from here on; the page unloads before the control goes.
  events_.Detach();
  if (platform::BrowserControl* browser = control()) browser->Navigate(kBlankPage);
  if (host_) host_->DestroyControl();
}

}  // namespace velmo
