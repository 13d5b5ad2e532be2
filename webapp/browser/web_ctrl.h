#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window/window.h"
#include "webapp/browser/ambient_handler.h"
#include "webapp/browser/doc_host_ui_handler.h"
#include "webapp/browser/ie_web_host.h"
#include "webapp/browser/web_page_event_handler.h"
#include "webapp/browser/web_service.h"
#include "webapp/interfaces/browser.h"

namespace velmo {

// The child window that holds one browser control, with the runtime's answers to the control's
// questions: the UI handler, the ambient properties, the services and the event sink. Every
// navigation and reload sends the extra request headers, which only grow.
class WebCtrl final : public platform::Window {
 public:
  static constexpr char kClassName[] = "IECore";

  WebCtrl();
  ~WebCtrl() override;

  // The window, before Create.
  WindowHandle CreateCtrlWindow(WindowHandle parent, const Rect& rect);
  // Hosts the control of that class id in the window, and loads "about:blank".
  HResult Create(std::u16string_view class_id);

  HResult Navigate(std::u16string_view url);
  HResult Reload();
  HResult ReloadAppFrame();
  HResult GoBack();
  HResult GoForward();
  HResult Stop();
  HResult PreTranslateMessage(const Message* message);
  HResult ExecuteScript(std::u16string_view script);
  HResult SetExternal(Dispatch* external);
  HResult SetEventHandler(IVLBrowserEvent* receiver);
  HResult SetScrollBars(bool show);
  HResult OnTimer(uintptr_t timer_id);
  // As IVLBrowser::WatchPageReady.
  bool WatchPageReady(WindowHandle window);
  HResult GetDocumentUrl(std::u16string* url, size_t capacity);
  HResult GetAppFrameUrl(std::u16string* url, size_t capacity);
  // Without "<B>" and "</B>". Nothing without a document.
  std::optional<std::u16string> GetTitle();
  HResult AppendRequestHeader(OptionalText name, OptionalText value);

  IEWebHost* host() const { return host_.get(); }
  const std::u16string& request_headers() const { return headers_; }

  std::optional<intptr_t> ProcessWindowMessage(const Message& message) override;

 private:
  platform::BrowserControl* control() const { return host_ ? host_->QueryControl() : nullptr; }
  void OnNcDestroy();

  std::unique_ptr<IEWebHost> host_;
  WebService service_;
  Dispatch* external_ = nullptr;  // Held by the host.
  AmbientHandler ambient_;
  DocHostUIHandler ui_handler_;
  WebPageEventHandler events_;
  std::u16string title_;
  std::u16string headers_;
};

// Cuts a URL to fit a buffer of `capacity` characters with its terminator.
std::u16string FitToBuffer(std::u16string_view text, size_t capacity);

}  // namespace velmo
