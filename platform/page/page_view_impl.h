#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/page/page_bridge.h"
#include "platform/page/page_view.h"
#include "platform/window/window.h"

namespace velmo::platform {

// The engine's view behind a PageView, with the child window that holds it. Private to the page
// layer.
class PageViewImpl final : private Window, private PageBridge::Delegate {
 public:
  static std::unique_ptr<PageViewImpl> Create(const PageViewOptions& options);
  ~PageViewImpl() override;

  WindowHandle window() const { return handle(); }
  WebKitWebView* view() const { return alive() ? view_ : nullptr; }
  bool alive() const { return view_ && handle() != WindowHandle::kNone; }

  void SetEvents(PageEvents* events) { events_ = events; }
  void SetExternal(RefPtr<Dispatch> external);
  bool AddRequestHeader(std::u16string_view name, std::u16string_view value);
  bool Navigate(std::u16string_view url);
  bool Reload();
  bool ReloadAppFrame();
  bool RunScript(std::u16string_view script);
  void HideScrollBars();
  void LoadPictures(bool load);
  bool IsAppFrameReady() const { return bridge_ && bridge_->IsAppFrameReady(); }
  bool WatchAppFrame(std::function<void()> changed) {
    if (!bridge_) return false;
    bridge_->WatchAppFrame(std::move(changed));
    return true;
  }
  std::u16string GetAppFrameUrl() const;
  std::optional<std::u16string> GetDocumentTitle() {
    return bridge_ ? bridge_->GetTitle() : std::nullopt;
  }
  int GetWebProcessId() const { return bridge_ ? bridge_->GetProcessId() : 0; }

 private:
  struct ResourceWatch;

  PageViewImpl() = default;
  bool Start(const PageViewOptions& options);
  void LoadOwnBlank();
  void Shut();

  std::optional<intptr_t> ProcessWindowMessage(const Message& message) override;

  // Tells the receiver now. False when that destroyed the view.
  bool Tell(const std::function<void(PageEvents&)>& event);
  // The engine waits for a server's first answer without end; past this, a navigation has failed.
  void StartSilenceDeadline();
  void StopSilenceDeadline();
  static gboolean OnSilenceDeadline(gpointer data);
  // Tells it from the main loop, in order: the bridge reports in the middle of its work.
  void TellSoon(std::function<void(PageEvents&)> event);
  static gboolean TellQueued(gpointer data);

  std::u16string GetShownUrl() const override;
  void OnFrameDocumentCreated(const std::u16string& url) override;
  void OnAppFrameLoaded(const std::u16string& url) override;
  void OnPageScriptError(const ScriptError& error) override;
  void OnPageCloseRequested() override;
  void OnPageGeometryRequested(int request, int x, int y) override;

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, PageViewImpl* self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* uri,
                               GError* error, PageViewImpl* self);
  static gboolean OnLoadFailedWithTlsErrors(WebKitWebView* view, const char* uri, GTlsCertificate*,
                                            GTlsCertificateFlags, PageViewImpl* self);
  static void OnProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                  PageViewImpl* self);
  static void OnTitle(WebKitWebView* view, GParamSpec*, PageViewImpl* self);
  static void OnMouseTarget(WebKitWebView* view, WebKitHitTestResult* hit, guint,
                            PageViewImpl* self);
  static void OnHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                               PageViewImpl* self);
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action,
                             PageViewImpl* self);
  static gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu*, GdkEvent*,
                                WebKitHitTestResult*, PageViewImpl* self);
  static void OnClose(WebKitWebView* view, PageViewImpl* self);
  static void OnGeometry(WebKitWindowProperties* properties, GParamSpec*, PageViewImpl* self);
  void AddWindowFunction(std::u16string_view name);
  static gboolean OnDragMotion(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time,
                               PageViewImpl* self);
  static gboolean OnDragDrop(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time,
                             PageViewImpl* self);
  static void OnResourceStarted(WebKitWebView* view, WebKitWebResource* resource,
                                WebKitURIRequest* request, PageViewImpl* self);

  void ReportFailure(NavigationError error);

  WebKitWebView* view_ = nullptr;  // One reference of ours.
  WebKitUserContentManager* content_ = nullptr;
  std::unique_ptr<PageBridge> bridge_;
  PageEvents* events_ = nullptr;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::u16string status_text_;
  std::u16string last_url_;  // Of the last document committed.
  bool can_go_back_ = false;
  bool can_go_forward_ = false;
  bool failed_ = false;  // The current navigation failed and shows no page of its own.
  bool scroll_bars_hidden_ = false;
  std::deque<std::function<void(PageEvents&)>> queued_;
  guint queued_source_ = 0;
  guint silence_source_ = 0;  // Runs from a navigation's start, or redirect, to its first answer.
  // Lets deferred work find out that the view has gone.
  std::shared_ptr<PageViewImpl*> self_ = std::make_shared<PageViewImpl*>(this);
};

}  // namespace velmo::platform
