#pragma once

#include "webapp/browser/web_ctrl.h"
#include "webapp/interfaces/browser.h"

namespace velmo {

// The browser of the control engine: a WebCtrl, to which every operation goes.
class IEBrowser final : public IVLBrowser {
 public:
  IEBrowser() = default;
  ~IEBrowser() override = default;

  WindowHandle Create(WindowHandle parent, const Rect& rect) override;
  bool Destroy() override;
  WindowHandle GetHwnd() override { return ctrl_.handle(); }
  bool AppendRequestHeader(OptionalText name, OptionalText value) override;
  bool Navigate(std::u16string_view url) override;
  bool GoBack() override;
  bool GoForward() override;
  bool Reload() override;
  bool ReloadAppFrame() override;
  bool Stop() override;
  HResult PreTranslateMessage(const Message& message) override;
  bool ExecuteScript(std::u16string_view script) override;
  bool SetExternal(Dispatch* external) override;
  void SetRegistry(BrowserService*) override {}
  bool SetEventHandler(IVLBrowserEvent* handler) override;
  bool SetScrollBars(bool show) override;
  void OnTimer(uintptr_t timer_id) override { ctrl_.OnTimer(timer_id); }
  bool WatchPageReady(WindowHandle window) override { return ctrl_.WatchPageReady(window); }
  std::u16string GetDocumentUrl(size_t capacity) override;
  std::u16string GetAppFrameUrl(size_t capacity) override;
  std::optional<std::u16string> GetTitle() override { return ctrl_.GetTitle(); }
  RefPtr<IJsonParam> CreateJsonParam() override;

  WebCtrl& ctrl() { return ctrl_; }

 private:
  WebCtrl ctrl_;
};

}  // namespace velmo
