/*
 * Drives one page view on behalf of a browser's owner and passes what the view reports on to the
 * receiver. Create makes the view and attaches this object as its events; from then on commands go
 * down to the view, and its events come back through the On methods. The browsers are also kept in
 * a shared set, through which a new view finds a related one in its window. Receiver calls can
 * destroy the browser, so code that goes on after one checks alive_ first.
 */
#include "engine/webkit_browser.h"

#include <set>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/base/url.h"
#include "platform/control/browser_control.h"
#include "platform/control/navigation_report.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "webapp/interfaces/velmo_module.h"

namespace velmo::engine {
namespace {

using platform::SessionHandle;

// One session and callback serve every browser; SetSession replaces them for all.
SessionHandle engine_session = SessionHandle::kNone;
platform::StatusCallback engine_callback = nullptr;

// Allocated once and never freed, so a browser destroyed while the program exits still finds the
// set.
std::set<const WebKitBrowser*>& GetBrowsers() {
  static auto* browsers = new std::set<const WebKitBrowser*>();
  return *browsers;
}

// The view of any browser under the same toplevel window will do. The browser being created has no
// view yet and is passed over; the first in a window gets null.
const platform::PageView* FindRelatedView(WindowHandle parent) {
  const WindowHandle top = platform::GetTopLevelWindow(parent);
  for (const WebKitBrowser* browser : GetBrowsers()) {
    const platform::PageView* view = browser->view();
    if (view && platform::GetTopLevelWindow(view->window()) == top) return view;
  }
  return nullptr;
}

// The capacity counts a terminator: 10 leaves room for 9 characters. Zero is handled apart, as 0 -
// 1 would wrap to the largest size.
std::u16string Fit(std::u16string_view text, size_t capacity) {
  return std::u16string(platform::CutText(text, capacity == 0 ? 0 : capacity - 1));
}

}  // namespace

void WebKitBrowser::SetSession(SessionHandle session, platform::StatusCallback callback) {
  engine_session = session;
  engine_callback = callback;
}

WebKitBrowser::WebKitBrowser() { GetBrowsers().insert(this); }

WebKitBrowser::~WebKitBrowser() {
  *alive_ = false;
  // FindRelatedView follows the pointers in the set, so a browser must leave it before its memory
  // goes.
  GetBrowsers().erase(this);
  if (view_) view_->SetEvents(nullptr);
}

WindowHandle WebKitBrowser::Create(WindowHandle parent, const Rect& rect) {
  if (view_) return view_->window();
  view_ = platform::PageView::Create({.parent = parent,
                                      .rect = rect,
                                      .related = FindRelatedView(parent),
                                      .window_function = kCallPluginName});
  if (!view_) return WindowHandle::kNone;
  // The external object may be set before or after the view exists; SetExternal covers the other
  // order.
  if (external_) view_->SetExternal(external_);
  view_->SetEvents(this);
  return view_->window();
}

bool WebKitBrowser::Destroy() {
  if (!view_) return false;
  // Whatever the page still had queued is delivered before the view goes, and the requests of a
  // page that goes in mid-load belong to the records all the same.
  std::unique_ptr<platform::PageView> view = std::move(view_);
  // view_ is already empty here, so a receiver called back meanwhile finds no view to act on. The
  // events are cut only afterwards, or these last reports would not arrive.
  view->ReportUnfinishedRequests();
  view->SetEvents(nullptr);
  if (external_) external_->SetRegistry(nullptr);
  return true;
}

WindowHandle WebKitBrowser::GetHwnd() { return view_ ? view_->window() : WindowHandle::kNone; }

bool WebKitBrowser::AppendRequestHeader(OptionalText name, OptionalText value) {
  return view_ && name && value && view_->AddRequestHeader(*name, *value);
}

bool WebKitBrowser::Navigate(std::u16string_view url) {
  if (!view_) return false;
  // As a new connection would: an interception that came after the first one still sees it.
  if (engine_callback) platform::SetStatusCallback(engine_session, engine_callback);
  location_ = url;
  // The first page's loading text is shown at once, without waiting for the view to start. The
  // address is remembered so that OnNavigationStarted does not show the same text again.
  if (!committed_ && !platform::EqualsIgnoringCase(url, u"about:blank")) {
    const std::weak_ptr<bool> alive = alive_;
    announced_url_ = url;
    ShowLoadingText(announced_url_, true);
    // The receiver may have destroyed this browser while it showed the text; no member may be
    // touched then.
    if (alive.expired()) return false;
  }
  return view_->Navigate(url);
}

bool WebKitBrowser::GoBack() { return view_ && view_->GoBack(); }
bool WebKitBrowser::GoForward() { return view_ && view_->GoForward(); }
bool WebKitBrowser::Reload() {
  if (!view_) return false;
  // With no document there is nothing to reload, so the address last asked for is tried again.
  if (view_->GetDocumentUrl().empty() && !location_.empty()) return view_->Navigate(location_);
  return view_->Reload();
}
bool WebKitBrowser::ReloadAppFrame() { return view_ && view_->ReloadAppFrame(); }
bool WebKitBrowser::Stop() { return view_ && view_->Stop(); }

HResult WebKitBrowser::PreTranslateMessage(const Message&) { return kOkFalse; }

bool WebKitBrowser::ExecuteScript(std::u16string_view script) {
  return view_ && view_->RunScript(script);
}

bool WebKitBrowser::SetExternal(Dispatch* external) {
  if (!external) return false;
  external_ = new PluginExternal(external);
  external_->SetRegistry(registry_);
  if (view_) view_->SetExternal(external_);
  return true;
}

void WebKitBrowser::SetRegistry(BrowserService* registry) {
  registry_ = registry;
  if (external_) external_->SetRegistry(registry);
}

bool WebKitBrowser::SetEventHandler(IVLBrowserEvent* handler) {
  receiver_ = handler;
  return true;
}

bool WebKitBrowser::SetScrollBars(bool show) {
  // Only hiding has an effect; a request to show the bars leaves the view as it is.
  if (!show && view_) view_->HideScrollBars();
  return true;
}

void WebKitBrowser::OnTimer(uintptr_t timer_id) {
  // The message was posted earlier, and the view or its frame may have changed since, so readiness
  // is asked again.
  if (timer_id == kPageReadyTimerId && view_ && view_->IsAppFrameReady() && receiver_)
    receiver_->OnScrollDone();
}

bool WebKitBrowser::WatchPageReady(WindowHandle window) {
  // Captures the window handle alone, not this object, so a callback that comes late does not
  // reach into a destroyed browser.
  return view_ && view_->WatchAppFrame([window] {
    platform::PostMessage(window, platform::kMsgTimer, kPageReadyTimerId);
  });
}

std::u16string WebKitBrowser::GetDocumentUrl(size_t capacity) {
  return view_ ? Fit(view_->GetDocumentUrl(), capacity) : std::u16string();
}

std::u16string WebKitBrowser::GetAppFrameUrl(size_t capacity) {
  return view_ ? Fit(view_->GetAppFrameUrl(), capacity) : std::u16string();
}

std::optional<std::u16string> WebKitBrowser::GetTitle() {
  // No value means that there is no document yet, as distinct from a document whose title is
  // empty.
  if (!view_ || view_->GetDocumentUrl().empty()) return std::nullopt;
  return platform::ReplaceAll(platform::ReplaceAll(view_->GetTitle(), u"<B>", u""), u"</B>", u"");
}

RefPtr<IJsonParam> WebKitBrowser::CreateJsonParam() {
  auto* velmo = FindModule<IVelmoModule>(registry_);
  return velmo ? velmo->NewParam() : nullptr;
}

void WebKitBrowser::OnNavigationStarted(const std::u16string& url, bool top_level) {
  // The announcement is used up by the first top-level start, whether or not it matches. After
  // Navigate to A, a start of A stays silent, while a start of B, or a second one of A, shows its
  // text.
  if (top_level && !announced_url_.empty()) {
    const bool announced = url == announced_url_;
    announced_url_.clear();
    if (announced) return;
  }
  ShowLoadingText(url, top_level);
}

void WebKitBrowser::ShowLoadingText(const std::u16string& url, bool top_level) {
  if (!receiver_) return;
  const std::u16string_view text = platform::GetLoadingText(url, top_level);
  if (!text.empty()) receiver_->OnLoadingText(0, text);
}

void WebKitBrowser::OnNavigationFailed(const platform::NavigationError& error) {
  const uint32_t status = platform::GetNavigateStatus(error);
  uint32_t app_id = 0;
  if (receiver_) receiver_->GetAppId(&app_id);
  platform::LogNavigateError(status, app_id, error.message);
  // A frame's failure is only logged, as the control engine does.
  if (!error.top_level || !receiver_ || !platform::IsReportedNavigateStatus(status)) return;
  // A status with the top bit set is passed on as a failure code, such as 0x80004005; one without
  // it, such as 404, becomes 0.
  receiver_->OnNavigateError(status & 0x80000000 ? static_cast<HResult>(status) : 0, 0);
}

void WebKitBrowser::OnDocumentComplete(const std::u16string&, bool) {
  if (receiver_) receiver_->OnDocumentComplete();
}

void WebKitBrowser::OnStatusTextChanged(const std::u16string& text) {
  if (receiver_) receiver_->OnStatusTextChange(text);
}

void WebKitBrowser::OnBackForwardChanged(bool can_go_back, bool can_go_forward) {
  const std::weak_ptr<bool> alive = alive_;
  if (can_go_back != can_go_back_) {
    // Stored before the receiver is called, so that a nested report compares with the new state.
    can_go_back_ = can_go_back;
    if (receiver_) receiver_->OnCommandStateChange(can_go_back, kCommandUnchanged, can_go_back);
  }
  // The call above may have destroyed this browser, so alive is tested before the member is read.
  if (alive.expired() || can_go_forward == can_go_forward_) return;
  can_go_forward_ = can_go_forward;
  // Each call tells of one direction and marks the other unchanged: forward is the second
  // argument, back the third.
  if (receiver_) receiver_->OnCommandStateChange(can_go_forward, can_go_forward, kCommandUnchanged);
}

bool WebKitBrowser::OnNewWindowRequested(const std::u16string& url, bool user_initiated) {
  // A negative answer refuses the window, and so does having no receiver.
  return receiver_ && receiver_->OnNewWindow(url, user_initiated) >= 0;
}

void WebKitBrowser::OnScriptError(const platform::ScriptError& error) {
  platform::LogPrint(platform::LogLevel::kInfo, "WebApp", "ScriptError: %s @ %s, Line %d, Char %d",
                     platform::WideToUtf8(error.message).c_str(),
                     platform::WideToUtf8(platform::RemoveKeysFromUrl(error.url)).c_str(),
                     error.line, error.column);
}

void WebKitBrowser::OnResourceLoaded(const platform::ResourceLoad& load) {
  const platform::RequestHandle request = platform::BeginRequest(
      engine_session, "GET", platform::WideToUtf8(load.url), "", load.sent_ms);
  // Without a request handle there is nothing to report against.
  if (request == platform::RequestHandle::kNone) return;
  // A load that got no HTTP status skips the response but is still completed below, so its request
  // does not stay open.
  if (load.http_status > 0) {
    platform::ReportResponse(request, static_cast<unsigned>(load.http_status),
                             platform::WideToUtf8(load.mime_type));
  }
  // A missing receive time falls back to the send time: sent at 500 and received at 0 is reported
  // as 500, not as a time before the start.
  platform::ReportBytesReceived(request, load.byte_count,
                                load.received_ms ? load.received_ms : load.sent_ms);
  platform::ReportComplete(request);
}

}  // namespace velmo::engine
