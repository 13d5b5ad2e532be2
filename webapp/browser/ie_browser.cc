#include "webapp/browser/ie_browser.h"

#include "platform/control/control_types.h"
#include "webapp/browser/json_report.h"

namespace velmo {

WindowHandle IEBrowser::Create(WindowHandle parent, const Rect& rect) {
  const WindowHandle window = ctrl_.CreateCtrlWindow(parent, rect);
  if (window != WindowHandle::kNone) ctrl_.Create(platform::kBrowserControlClassId);
  return window;
}

bool IEBrowser::Destroy() {
  const WindowHandle window = ctrl_.handle();
  return window != WindowHandle::kNone && platform::DestroyWindow(window);
}

bool IEBrowser::AppendRequestHeader(OptionalText name, OptionalText value) {
  return Succeeded(ctrl_.AppendRequestHeader(name, value));
}

bool IEBrowser::Navigate(std::u16string_view url) { return Succeeded(ctrl_.Navigate(url)); }
bool IEBrowser::GoBack() { return Succeeded(ctrl_.GoBack()); }
bool IEBrowser::GoForward() { return Succeeded(ctrl_.GoForward()); }
bool IEBrowser::Reload() { return Succeeded(ctrl_.Reload()); }
bool IEBrowser::ReloadAppFrame() { return ctrl_.ReloadAppFrame() == kOk; }
bool IEBrowser::Stop() { return Succeeded(ctrl_.Stop()); }

HResult IEBrowser::PreTranslateMessage(const Message& message) {
  return ctrl_.PreTranslateMessage(&message);
}

bool IEBrowser::ExecuteScript(std::u16string_view script) {
  return Succeeded(ctrl_.ExecuteScript(script));
}

bool IEBrowser::SetExternal(Dispatch* external) { return Succeeded(ctrl_.SetExternal(external)); }

bool IEBrowser::SetEventHandler(IVLBrowserEvent* handler) {
  ctrl_.SetEventHandler(handler);
  return true;
}

bool IEBrowser::SetScrollBars(bool show) {
  ctrl_.SetScrollBars(show);
  return true;
}

std::u16string IEBrowser::GetDocumentUrl(size_t capacity) {
  std::u16string url;
  ctrl_.GetDocumentUrl(&url, capacity);
  return url;
}

std::u16string IEBrowser::GetAppFrameUrl(size_t capacity) {
  std::u16string url;
  ctrl_.GetAppFrameUrl(&url, capacity);
  return url;
}

RefPtr<IJsonParam> IEBrowser::CreateJsonParam() { return NewReportObject(); }

}  // namespace velmo
