#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/page/page_bridge.h"
#include "platform/page/page_view.h"
#include "platform/page/web_process_group.h"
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
  void ReportUnfinishedRequests();

 private:
  struct ResourceWatch;
  struct BodyReading;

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
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, PageViewImpl* self);
  // Refuses a top-level answer that the engine would not show or would save as a download, so
  // that it fails as a navigation of the page, and a frame's download. Nothing is written
  // anywhere. True when refused.
  bool RefuseUnshownAnswer(WebKitResponsePolicyDecision* decision);
  bool IsTakenOver(const GError* error) const;
  // Every answer to a frame's navigation comes here; an error status is its failure.
  void NoteFrameAnswer(WebKitURIResponse* response);
  void NoteNavigationAction(WebKitNavigationPolicyDecision* decision);
  // Tells that the top-level navigation under way began, now that its address is known. False
  // when that destroyed the view.
  bool AnnounceNavigation(const std::u16string& url);
  // The top document became a blank page in place of the one that was asked for: the engine's
  // way of refusing a request, such as one to a restricted port.
  void ReportRefusal();
  // Whether a request that starts is the document of a frame, which the engine was asked to load.
  bool TakeFrameTarget(const std::string& url);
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
  void ReportFrameFailure(NavigationError error);
  void ReportResource(const ResourceLoad& load);

  WebKitWebView* view_ = nullptr;  // One reference of ours.
  WebKitUserContentManager* content_ = nullptr;
  std::unique_ptr<PageBridge> bridge_;
  // Shared with the related views, whose process this view's pages share.
  std::shared_ptr<WebProcessGroup> group_;
  PageEvents* events_ = nullptr;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::u16string status_text_;
  std::u16string last_url_;  // Of the last document committed.
  bool can_go_back_ = false;
  bool can_go_forward_ = false;
  bool failed_ = false;  // The current navigation failed and shows no page of its own.
  // Where the top-level navigation under way goes, and whether its start is still to be told: the
  // view's own address is that of the page being left until the new one commits.
  std::u16string target_url_;
  bool announce_pending_ = false;
  int redirects_ = 0;  // Of the top-level navigation under way.
  // The address of the latest navigation that the engine asked about, in any frame.
  std::u16string decided_url_;
  std::u16string unshown_reason_;  // Why the latest top-level answer was refused, if it was.
  // The latest addresses that frames were asked to load, to tell a frame's document among the
  // requests of the page. Bounded: most are taken as soon as their request starts.
  std::deque<std::string> frame_targets_;
  // Requests that have not been told yet, and bodies still being counted. Not owned.
  std::set<ResourceWatch*> watches_;
  std::set<BodyReading*> readings_;
  bool scroll_bars_hidden_ = false;
  std::deque<std::function<void(PageEvents&)>> queued_;
  guint queued_source_ = 0;
  guint silence_source_ = 0;  // Runs from a navigation's start, or redirect, to its first answer.
  // Lets deferred work find out that the view has gone.
  std::shared_ptr<PageViewImpl*> self_ = std::make_shared<PageViewImpl*>(this);
};

}  // namespace velmo::platform
