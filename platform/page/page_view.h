#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/dispatch.h"
#include "platform/base/geometry.h"
#include "platform/base/window_handle.h"
#include "platform/page/page_events.h"

namespace velmo::platform {

class PageViewImpl;

struct PageViewOptions {
  WindowHandle parent = WindowHandle::kNone;
  Rect rect;  // In the parent's client area.
  // A view of the same top-level window, whose web process this one shares. Without one the view
  // gets a process of its own.
  const class PageView* related = nullptr;
  bool visible = true;
  // A member of the external object that every frame also gets as a function of its window, before
  // the page's scripts run: window.NAME(...) calls window.external.NAME(...). Empty for none.
  std::u16string_view window_function;
};

// One web page in a child window, with the bridge that gives its frames window.external. The owner
// holds it; destroying it flushes what is queued for the page, within a short deadline, and then
// destroys the child window. The child window may also go first, with its parent: the view then
// stays inert and every command does nothing and answers false or empty.
class PageView {
 public:
  // Null when no child window could be made. The view starts at "about:blank", which is no entry
  // of its history.
  static std::unique_ptr<PageView> Create(const PageViewOptions& options);

  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;
  ~PageView();

  // The child window that shows the page.
  WindowHandle window() const;

  // The receiver of the view's events; null detaches. Not owned.
  void SetEvents(PageEvents* events);

  // The object that the page's frames reach as window.external, for documents made from now on.
  // Before a call from a page reaches it, the external-access hook is given the calling document's
  // URL (web_context.h).
  void SetExternal(RefPtr<Dispatch> external);

  // Sent with every later navigation and reload of the top document. False for an empty name.
  bool AddRequestHeader(std::u16string_view name, std::u16string_view value);

  bool Navigate(std::u16string_view url);
  // The top document again, from the network.
  bool Reload();
  // The document of the top document's first frame again; its completion is reported once.
  bool ReloadAppFrame();
  bool Stop();
  bool GoBack();
  bool GoForward();
  bool CanGoBack() const;
  bool CanGoForward() const;

  // Runs the script in the top document after whatever was delivered to the page before it. A
  // script that throws is reported as a script error. False when there is no page to run it in.
  bool RunScript(std::u16string_view script);

  // From the next document on.
  void HideScrollBars();
  // Whether the pages download their pictures; they do at first.
  void LoadPictures(bool load);

  // Whether the top document holds exactly one frame and that frame's document has been parsed.
  // Answered from what the page has told already, without asking it.
  bool IsAppFrameReady() const;
  // Calls `changed` once, when the answer of IsAppFrameReady may have changed, so that a caller
  // need not ask on a timer; a later watch replaces an earlier one. False when the view has shut,
  // and the answer stays.
  bool WatchAppFrame(std::function<void()> changed);

  std::u16string GetDocumentUrl() const;
  // The URL of the single frame's document, or that of the top document when there is not exactly
  // one frame.
  std::u16string GetAppFrameUrl() const;
  std::u16string GetTitle() const;

  // Tells the receiver of each request of the page that has not been told yet as ended now, with
  // what is known of it: an owner calls this before it lets the view go, so that its records miss
  // no request. Requests that end afterwards are not told.
  void ReportUnfinishedRequests();

  // The id of the web process that shows the page, or 0 before it has reported; for diagnostics.
  int GetWebProcessId() const;

 private:
  friend class PageViewImpl;

  explicit PageView(std::unique_ptr<PageViewImpl> impl);

  std::unique_ptr<PageViewImpl> impl_;
};

}  // namespace velmo::platform
