#pragma once

#include <memory>
#include <string>

#include "engine/plugin_external.h"
#include "platform/control/network_status.h"
#include "platform/page/page_view.h"
#include "webapp/interfaces/browser.h"

namespace velmo::engine {

// A browser of the WebKit engine: one page view, whose events it reports as the control engine
// does, and whose pages also get window.velmoCallPlugin.
class WebKitBrowser final : public IVLBrowser, private platform::PageEvents {
 public:
  WebKitBrowser();
  ~WebKitBrowser() override;

  WindowHandle Create(WindowHandle parent, const Rect& rect) override;
  bool Destroy() override;
  WindowHandle GetHwnd() override;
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
  void SetRegistry(BrowserService* registry) override;
  bool SetEventHandler(IVLBrowserEvent* handler) override;
  bool SetScrollBars(bool show) override;
  void OnTimer(uintptr_t timer_id) override;
  bool WatchPageReady(WindowHandle window) override;
  std::u16string GetDocumentUrl(size_t capacity) override;
  std::u16string GetAppFrameUrl(size_t capacity) override;
  std::optional<std::u16string> GetTitle() override;
  RefPtr<IJsonParam> CreateJsonParam() override;

  const platform::PageView* view() const { return view_.get(); }

  // The engine's status callback session, in which the views report their requests, and the
  // engine's own callback, which each navigation installs again.
  static void SetSession(platform::SessionHandle session, platform::StatusCallback callback);

 private:
  void OnNavigationStarted(const std::u16string& url, bool top_level) override;
  void ShowLoadingText(const std::u16string& url, bool top_level);
  void OnNavigationCommitted(const std::u16string& url) override {
    committed_ = true;
    location_ = url;
  }
  void OnNavigationFailed(const platform::NavigationError& error) override;
  void OnDocumentComplete(const std::u16string& url, bool top_level) override;
  void OnStatusTextChanged(const std::u16string& text) override;
  void OnBackForwardChanged(bool can_go_back, bool can_go_forward) override;
  bool OnNewWindowRequested(const std::u16string& url, bool user_initiated) override;
  void OnScriptError(const platform::ScriptError& error) override;
  bool OnContextMenu() override { return false; }
  bool OnDrop() override { return false; }
  void OnResourceLoaded(const platform::ResourceLoad& load) override;

  std::unique_ptr<platform::PageView> view_;
  IVLBrowserEvent* receiver_ = nullptr;
  BrowserService* registry_ = nullptr;
  RefPtr<PluginExternal> external_;
  // Where the browser is, also once a dead web process has taken the view's own record with it.
  std::u16string location_;
  // A view that has shown no document yet tells of its first navigation with the blank page's
  // address, so the browser announces that one itself.
  bool committed_ = false;
  std::u16string announced_url_;
  bool can_go_back_ = false;
  bool can_go_forward_ = false;
  // Cleared by the destructor: a receiver may end the browser while it is told of an event.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmo::engine
