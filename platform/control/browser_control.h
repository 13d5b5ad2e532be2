#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/automation/dispatch.h"
#include "platform/control/container.h"
#include "platform/control/network_status.h"
#include "platform/page/page_view.h"
#include "platform/window/message.h"

namespace velmo::platform {

class ControlHost;

// The browser control: one page view in its container's window, which asks the container's UI
// handler, ambient properties, service provider and command target, and tells its event sinks of
// what happens in the page and its frames. Made and owned by a ControlHost.
class BrowserControl final : private PageEvents {
 public:
  // Null when no view could be made in the window.
  static std::unique_ptr<BrowserControl> Create(ControlHost& host, WindowHandle window);
  ~BrowserControl();

  // The window of the document: the view's child window.
  WindowHandle GetDocumentWindow() const;
  void Resize(const Rect& rect);

  // `headers` holds lines "Name: value" that end in CRLF; they are sent from now on, also with
  // later navigations.
  HResult Navigate(std::u16string_view url, uint32_t flags = 0, std::u16string_view headers = {});
  HResult GoBack();
  HResult GoForward();
  HResult Refresh();
  HResult Stop();
  // Nothing before the first navigation. Kept when the page's process dies, so that a reload
  // brings the page back.
  std::optional<std::u16string> GetLocationUrl() const;

  std::u16string GetDocumentUrl() const;
  std::u16string GetTitle() const;
  // The app frame: the document's only frame.
  bool IsAppFrameReady() const;
  // As PageView::WatchAppFrame.
  bool WatchAppFrame(std::function<void()> changed);
  std::u16string GetAppFrameUrl() const;
  HResult RefreshAppFrame();
  HResult RunScript(std::u16string_view script);

  // Documents made from now on reach the UI handler's external object, or else this one.
  void SetExternal(RefPtr<Dispatch> external);

  // What the container's ambient properties allow the page to download: DownloadControlFlag bits.
  uint32_t download_control() const { return download_control_; }

  // False: nothing can be dropped on the page.
  void RegisterAsDropTarget(bool registered) { drop_target_ = registered; }

  // kOk when the control takes the key as its own command; it takes none, so every key reaches
  // the page when it is dispatched.
  HResult TranslateAccelerator(const Message& message);

  // The sink's Invoke is called with the kEvent members. Gives the cookie that Unadvise takes.
  uint32_t Advise(RefPtr<Dispatch> sink);
  void Unadvise(uint32_t cookie);

  // What events name as their browser: this one for the top document, another for frames.
  Dispatch* GetBrowserObject() const { return top_object_.get(); }

  // The view of this control, for a related view in the same top-level window.
  const PageView* view() const { return view_.get(); }

 private:
  BrowserControl(ControlHost& host, std::unique_ptr<PageView> view);

  void Fire(DispId event, std::initializer_list<Variant> arguments);
  Variant BrowserArgument(bool top_level) const;
  void AnnounceNavigation(const std::u16string& url);
  void ApplyHostInfo();
  void ApplyExternal();
  void ApplyHeaders(std::u16string_view headers);

  void OnNavigationStarted(const std::u16string& url, bool top_level) override;
  void OnNavigationCommitted(const std::u16string& url) override;
  void OnNavigationFailed(const NavigationError& error) override;
  void OnDocumentComplete(const std::u16string& url, bool top_level) override;
  void OnTitleChanged(const std::u16string& title) override;
  void OnStatusTextChanged(const std::u16string& text) override;
  void OnBackForwardChanged(bool can_go_back, bool can_go_forward) override;
  bool OnNewWindowRequested(const std::u16string& url, bool user_initiated) override;
  void OnScriptError(const ScriptError& error) override;
  void OnCloseRequested() override;
  void OnWindowGeometryRequested(const Rect& requested) override;
  bool OnContextMenu() override;
  bool OnDrop() override;
  void OnResourceLoaded(const ResourceLoad& load) override;

  ControlHost& host_;
  std::unique_ptr<PageView> view_;
  RefPtr<Dispatch> top_object_;
  RefPtr<Dispatch> frame_object_;
  std::map<uint32_t, RefPtr<Dispatch>> sinks_;
  uint32_t last_cookie_ = 0;
  std::set<std::u16string> sent_headers_;
  bool drop_target_ = true;
  uint32_t download_control_ = kDownloadImages | kDownloadVideos | kDownloadBackgroundSounds;
  bool can_go_back_ = false;
  bool can_go_forward_ = false;
  bool scroll_bars_hidden_ = false;
  bool committed_ = false;
  // The top-level navigation that this control announced itself, as it asked for it.
  std::u16string announced_url_;
  // Where the browser is, also once a dead web process has taken the view's own record with it.
  std::u16string location_;
  // Cleared by the destructor: a sink may destroy the control while it is told of an event.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The status that the control reports for a failed navigation: an HTTP status, or a kNavigate code.
uint32_t GetNavigateStatus(const NavigationError& error);

// The navigation errors that a window shows: the kNavigate codes and their kin.
bool IsUrlMonikerStatus(uint32_t status);

// The network status session in which every control reports its views' requests.
SessionHandle GetControlSession();

// Makes a status text of the failed request's URL, without the values of keys.
std::u16string DescribeFailedRequest(std::u16string_view url, int status);

}  // namespace velmo::platform
