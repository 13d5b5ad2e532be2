/*
 * Drives one page view for a container and turns what the view reports into events for the
 * container's sinks. Calls from the container go down to the view; the view answers through the
 * private `On...` overrides, which fire events or ask the host's handlers. Settings from the host
 * are applied before a navigation and again when the view starts a top-level one. A sink may
 * destroy the control during an event, so code that goes on after firing checks a weak pointer to
 * `alive_` first. Resources that the view loaded are replayed as requests in a session shared by
 * all controls, whose callback logs the failed ones.
 */
#include "platform/control/browser_control.h"

#include <algorithm>

#include "platform/automation/counted_dispatch.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/base/url.h"
#include "platform/control/control_host.h"
#include "platform/control/external_access.h"
#include "platform/control/privacy.h"
#include "platform/control/script_error_event.h"
#include "platform/window/window.h"

namespace velmo::platform {
namespace {

// What events name as a browser. It has no members; only its identity counts.
class BrowserObject final : public CountedDispatch {
 public:
  HResult GetTypeInfo(TypeInfo& info) override {
    info = {};
    return kOk;
  }
  HResult GetIDsOfNames(std::span<const std::u16string_view>, std::span<DispId> ids) override {
    // The ids are filled in even though the call fails, so a caller that reads them finds no stale
    // values.
    std::ranges::fill(ids, kDispIdUnknown);
    return kMemberNotFound;
  }
  HResult Invoke(DispId, InvokeKind, Arguments, Variant*) override { return kMemberNotFound; }
};

// The views of all controls, to find one of the same top-level window to share a process with.
std::set<const BrowserControl*>& GetControls() {
  // Never deleted, so a control that is destroyed while the process exits can still take itself
  // out.
  static auto* controls = new std::set<const BrowserControl*>();
  return *controls;
}

// A control enters the set in its constructor, after its view was made, so this search never finds
// the control that is being created. Null means that no other control shares the top-level window.
const PageView* FindRelatedView(WindowHandle window) {
  const WindowHandle top = GetTopLevelWindow(window);
  for (const BrowserControl* control : GetControls()) {
    if (control->view() && GetTopLevelWindow(control->GetDocumentWindow()) == top)
      return control->view();
  }
  return nullptr;
}

}  // namespace

uint32_t GetNavigateStatus(const NavigationError& error) {
  switch (error.kind) {
    case NavigationError::Kind::kHostNotFound:
      return kNavigateResourceNotFound;
    case NavigationError::Kind::kCannotConnect:
      return kNavigateCannotConnect;
    case NavigationError::Kind::kTimedOut:
      return kNavigateConnectionTimeout;
    case NavigationError::Kind::kBadCertificate:
      return kNavigateSecurityProblem;
    case NavigationError::Kind::kTooManyRedirects:
      return kNavigateRedirectFailed;
    case NavigationError::Kind::kHttpStatus:
      // Clearing the top bit keeps an HTTP status apart from the kNavigate codes, which all have
      // it set: 404 stays 404 and can't read as 0x800C0005.
      return static_cast<uint32_t>(error.http_status) & 0x7FFFFFFF;
    // The engine's refusals are errors that a window shows, as every failure of the page is.
    case NavigationError::Kind::kRefused:
      return kNavigateInvalidRequest;
    case NavigationError::Kind::kCannotShow:
      return kNavigateInvalidUrl;
    case NavigationError::Kind::kNotShown:
      return kNavigateNoValidMedia;
    case NavigationError::Kind::kWebProcessGone:
    case NavigationError::Kind::kOther:
      return kNavigateDownloadFailure;
  }
  // Reached only by a value that none of the cases names; it counts as a general failure.
  return kNavigateDownloadFailure;
}

// Both ends of a range belong to it: 0x800C0008 matches, 0x800C0009 does not. An HTTP status such
// as 404 is far below all of them.
bool IsUrlMonikerStatus(uint32_t status) {
  const auto in = [status](uint32_t first, uint32_t last) {
    return status >= first && status <= last;
  };
  return in(0x800C0002, 0x800C0008) || in(0x800C000A, 0x800C000C) || in(0x800C000E, 0x800C0010) ||
         status == 0x800C0014 || in(0x800C0016, 0x800C0018) || status == 0x800C0100 ||
         status == 0x800C0200 || status == 0x800C0300;
}

namespace {

// The engine's own status callback: it notes the requests that failed.
void ControlStatusCallback(RequestHandle request, uintptr_t, RequestStatus status, const void*,
                           uint32_t) {
  if (status != RequestStatus::kRequestComplete) return;
  const auto code = QueryRequestInfo(request, RequestInfo::kStatusCode);
  // A request without a status code counts as 0 and so is not logged as a failure.
  const int value = code ? static_cast<int>(ParseDecimal(*code)) : 0;
  if (value < 400) return;
  const auto headers = QueryRequestInfo(request, RequestInfo::kRawRequestHeaders).value_or(u"");
  // Only the request line is kept, up to the first carriage return; the headers after it stay out
  // of the log. DescribeFailedRequest then removes key values from that line.
  const std::u16string line = headers.substr(0, headers.find(u'\r'));
  LogPrint(LogLevel::kInfo, "WebApp", "%s", WideToUtf8(DescribeFailedRequest(line, value)).c_str());
}

}  // namespace

// The session is opened on the first call and kept for the life of the process. Its callback is
// set before the handle is given out, so no caller can start a request ahead of it.
SessionHandle GetControlSession() {
  static const SessionHandle session = [] {
    const SessionHandle handle = OpenSession(0);
    SetStatusCallback(handle, &ControlStatusCallback);
    return handle;
  }();
  return session;
}

std::u16string DescribeFailedRequest(std::u16string_view url, int status) {
  return u"Request failed with status " + NumberToWide(status) + u": " + RemoveKeysFromUrl(url);
}

std::unique_ptr<BrowserControl> BrowserControl::Create(ControlHost& host, WindowHandle window) {
  ConnectExternalAccess();
  GetControlSession();
  std::unique_ptr<PageView> view = PageView::Create(
      {.parent = window, .rect = GetClientRect(window), .related = FindRelatedView(window)});
  if (!view) return nullptr;
  return std::unique_ptr<BrowserControl>(new BrowserControl(host, std::move(view)));
}

BrowserControl::BrowserControl(ControlHost& host, std::unique_ptr<PageView> view)
    : host_(host),
      view_(std::move(view)),
      top_object_(new BrowserObject()),
      frame_object_(new BrowserObject()) {
  // The destructor takes this entry out before the view goes, so FindRelatedView meets only
  // controls whose view still exists.
  GetControls().insert(this);
  if (Dispatch* ambient = host_.ambient()) {
    Variant value;
    // Read once, here. Without an ambient object, or when it refuses the property, the default
    // that allows images, videos and sounds stays. A value of 0x20 allows videos but turns
    // pictures off in the view.
    if (Succeeded(ambient->Invoke(kAmbientDownloadControl, InvokeKind::kPropertyGet, {}, &value)))
      download_control_ = static_cast<uint32_t>(ConvertToInteger(value));
  }
  // Videos and background sounds have no switch of their own in the view.
  view_->LoadPictures((download_control_ & kDownloadImages) != 0);
  ApplyExternal();
  // Comes last, so that the view's events arrive only when the settings above are in place.
  view_->SetEvents(this);
}

BrowserControl::~BrowserControl() {
  *alive_ = false;
  GetControls().erase(this);
  // With the sinks gone, an event that the view still raises below reaches nobody outside. The
  // view keeps this object as its listener until the unfinished requests are reported, because
  // they come in through OnResourceLoaded.
  sinks_.clear();
  // The requests of a page that goes in mid-load belong to the records all the same.
  view_->ReportUnfinishedRequests();
  view_->SetEvents(nullptr);
}

WindowHandle BrowserControl::GetDocumentWindow() const { return view_->window(); }

void BrowserControl::Resize(const Rect& rect) { MoveWindow(view_->window(), rect); }

// Applies headers and host settings first, since the request should already carry them. The result
// says whether the view accepted the navigation; how it ends is told later by events.
HResult BrowserControl::Navigate(std::u16string_view url, uint32_t flags,
                                 std::u16string_view headers) {
  ApplyHeaders(headers);
  // Asked here as well as when the document is made: a navigation of ours may start before the
  // view tells of it.
  ApplyHostInfo();
  ApplyExternal();
  ApplyCookiePolicy();
  // Each navigation installs the status callback again, as a new connection would, so that an
  // interception that came after the first one still sees the requests.
  SetStatusCallback(GetControlSession(), &ControlStatusCallback);
  // Set before any event goes out, so a sink that asks for the location during the announcement
  // gets the new address if the view has no document URL.
  location_ = url;
  // The cache flag matters only when the address is the one already shown: then the page is
  // reloaded, and the control makes no announcement of its own.
  if ((flags & kNavigateNoReadFromCache) && url == view_->GetDocumentUrl())
    return view_->Reload() ? kOk : kFail;
  const std::weak_ptr<bool> alive = alive_;
  // A view that has shown no document yet tells of its first navigation with the blank page's
  // address, so the control announces that one itself.
  if (!committed_) AnnounceNavigation(std::u16string(url));
  // A sink may have destroyed the control during the announcement; from there on no member may be
  // touched.
  if (alive.expired()) return kFail;
  return view_->Navigate(url) ? kOk : kFail;
}

HResult BrowserControl::GoBack() { return view_->GoBack() ? kOk : kFail; }
HResult BrowserControl::GoForward() { return view_->GoForward() ? kOk : kFail; }
HResult BrowserControl::Refresh() { return view_->Reload() ? kOk : kFail; }
HResult BrowserControl::Stop() { return view_->Stop() ? kOk : kFail; }

std::optional<std::u16string> BrowserControl::GetLocationUrl() const {
  std::u16string url = view_->GetDocumentUrl();
  // The view's own address comes first; `location_` fills in when the view has none, for example
  // before the first commit.
  if (url.empty()) url = location_;
  if (url.empty()) return std::nullopt;
  return url;
}

std::u16string BrowserControl::GetDocumentUrl() const { return view_->GetDocumentUrl(); }
std::u16string BrowserControl::GetTitle() const { return view_->GetTitle(); }
bool BrowserControl::IsAppFrameReady() const { return view_->IsAppFrameReady(); }
bool BrowserControl::WatchAppFrame(std::function<void()> changed) {
  return view_->WatchAppFrame(std::move(changed));
}
std::u16string BrowserControl::GetAppFrameUrl() const { return view_->GetAppFrameUrl(); }
HResult BrowserControl::RefreshAppFrame() { return view_->ReloadAppFrame() ? kOk : kFail; }
HResult BrowserControl::RunScript(std::u16string_view script) {
  return view_->RunScript(script) ? kOk : kFail;
}

HResult BrowserControl::TranslateAccelerator(const Message&) { return kOkFalse; }

uint32_t BrowserControl::Advise(RefPtr<Dispatch> sink) {
  if (!sink) return 0;
  // Cookies start at 1, which leaves 0 to mean that no sink was added.
  sinks_[++last_cookie_] = std::move(sink);
  return last_cookie_;
}

void BrowserControl::Unadvise(uint32_t cookie) { sinks_.erase(cookie); }

void BrowserControl::Fire(DispId event, std::initializer_list<Variant> arguments) {
  const std::vector<Variant> values(arguments);
  // A copy: a sink may unadvise, or destroy the control, while it is told.
  const auto sinks = sinks_;
  const std::weak_ptr<bool> alive = alive_;
  for (const auto& [cookie, sink] : sinks) {
    // The order of the two tests matters: once the control is gone, `sinks_` is gone too and must
    // not be looked at. The copy above holds a reference to each sink, so one that unadvises
    // itself lives until its call returns.
    if (alive.expired() || !sinks_.contains(cookie)) break;
    sink->Invoke(event, InvokeKind::kMethod, values, nullptr);
  }
}

// The same two objects are used for the control's whole life, so a sink can compare the argument
// with GetBrowserObject to tell the top document from a frame.
Variant BrowserControl::BrowserArgument(bool top_level) const {
  return top_level ? top_object_ : frame_object_;
}

void BrowserControl::ApplyHostInfo() {
  uint32_t flags = 0;
  UiHandler* handler = host_.ui_handler();
  if (!handler || Failed(handler->GetHostInfo(&flags))) return;
  // Works in one direction only: once hidden, the scroll bars stay hidden even if the container
  // later drops the flag, and the view is told just once.
  if ((flags & kHostInfoScrollNo) && !scroll_bars_hidden_) {
    scroll_bars_hidden_ = true;
    view_->HideScrollBars();
  }
}

void BrowserControl::SetExternal(RefPtr<Dispatch> external) {
  // The argument is only tested for null. The object itself is read back through the host, which
  // must therefore store it before it calls this, and the UI handler's object still wins over it.
  if (external) ApplyExternal();
}

void BrowserControl::ApplyExternal() {
  RefPtr<Dispatch> external;
  UiHandler* handler = host_.ui_handler();
  if (!handler || Failed(handler->GetExternal(&external)) || !external) external = host_.external();
  // When neither the handler nor the host has an object, the view keeps the one it was given
  // before.
  if (external) view_->SetExternal(std::move(external));
}

// Headers add up over the control's life. "A: 1\r\nB: 2\r\n" splits into "A: 1\r", "B: 2\r" and an
// empty piece; the carriage returns are cut off and the empty piece is skipped for lack of a
// colon.
void BrowserControl::ApplyHeaders(std::u16string_view headers) {
  for (const std::u16string& line : SplitText(headers, u'\n')) {
    std::u16string_view text = line;
    if (!text.empty() && text.back() == u'\r') text.remove_suffix(1);
    const size_t colon = text.find(u": ");
    if (colon == std::u16string_view::npos || colon == 0) continue;
    // The whole line is the key, so a repeated "A: 1" is passed on once, while "A: 2" counts as
    // new and goes to the view as well.
    if (!sent_headers_.emplace(text).second) continue;
    view_->AddRequestHeader(text.substr(0, colon), text.substr(colon + 2));
  }
}

void BrowserControl::AnnounceNavigation(const std::u16string& url) {
  if (EqualsIgnoringCase(url, u"about:blank")) return;
  // Noted before the event, because a sink may destroy the control and nothing may be written
  // after Fire. OnNavigationStarted compares against it.
  announced_url_ = url;
  bool cancel = false;
  Fire(kEventBeforeNavigate2, {BrowserArgument(true), url, int32_t{0}, std::u16string(), nullptr,
                               std::u16string(), &cancel});
}

void BrowserControl::OnNavigationStarted(const std::u16string& url, bool top_level) {
  if (top_level && !announced_url_.empty()) {
    const bool announced = url == announced_url_;
    announced_url_.clear();
    if (announced) return;
  }
  if (top_level) {
    ApplyHostInfo();
    ApplyExternal();
    ApplyCookiePolicy();
  }
  bool cancel = false;
  Fire(kEventBeforeNavigate2, {BrowserArgument(top_level), url, int32_t{0}, std::u16string(),
                               nullptr, std::u16string(), &cancel});
}

void BrowserControl::OnNavigationCommitted(const std::u16string& url) {
  // From here on Navigate leaves announcements to the view. The flag is never reset.
  committed_ = true;
  location_ = url;
  Fire(kEventNavigateComplete2, {BrowserArgument(true), url});
}

void BrowserControl::OnNavigationFailed(const NavigationError& error) {
  bool cancel = false;
  Fire(kEventNavigateError,
       {BrowserArgument(error.top_level), error.url, std::u16string(),
        static_cast<int32_t>(GetNavigateStatus(error)), &cancel, error.message});
}

void BrowserControl::OnDocumentComplete(const std::u16string& url, bool top_level) {
  const std::weak_ptr<bool> alive = alive_;
  Fire(kEventDocumentComplete, {BrowserArgument(top_level), url});
  if (alive.expired() || !top_level) return;
  // A page that loads takes the keyboard, unless its window is not the one in front.
  if (host_.RequestUIActivate() == kOk) SetFocus(view_->window());
}

void BrowserControl::OnTitleChanged(const std::u16string& title) {
  Fire(kEventTitleChange, {title});
}

void BrowserControl::OnStatusTextChanged(const std::u16string& text) {
  Fire(kEventStatusTextChange, {text});
}

void BrowserControl::OnBackForwardChanged(bool can_go_back, bool can_go_forward) {
  const std::weak_ptr<bool> alive = alive_;
  if (can_go_back != can_go_back_) {
    // The new state is stored before the event, so a nested call from a sink compares with current
    // values. Going from neither to back only fires one event, for kCommandNavigateBack.
    can_go_back_ = can_go_back;
    Fire(kEventCommandStateChange, {int32_t{kCommandNavigateBack}, can_go_back});
  }
  if (alive.expired() || can_go_forward == can_go_forward_) return;
  can_go_forward_ = can_go_forward;
  Fire(kEventCommandStateChange, {int32_t{kCommandNavigateForward}, can_go_forward});
}

bool BrowserControl::OnNewWindowRequested(const std::u16string& url, bool user_initiated) {
  bool cancel = false;
  const int32_t flags = user_initiated ? int32_t{kNewWindowUserInitiated} : 0;
  Fire(kEventNewWindow3, {nullptr, &cancel, flags, GetDocumentUrl(), url});
  // Sinks answer through the pointer to this local, so the last one to write decides. It can be
  // read even if a sink destroyed the control.
  return cancel;
}

void BrowserControl::OnScriptError(const ScriptError& error) {
  const Variant in = RefPtr<Dispatch>(MakeScriptErrorEvent(error));
  Variant out;
  host_.Exec(CommandGroup::kDocHostCommandHandler, kCommandShowScriptError, &in, &out);
}

void BrowserControl::OnCloseRequested() {
  host_.Exec(CommandGroup::kStandard, kCommandClose, nullptr, nullptr);
}

void BrowserControl::OnWindowGeometryRequested(const Rect& requested) {
  ServiceProvider* site = host_.site();
  WindowServices* services = nullptr;
  if (!site || Failed(site->QueryWindowServices(&services)) || !services) return;
  // The request is compared with the top-level window, not the view, and only the part that
  // differs is passed on. With a window at (0, 0) of 800 by 600, a request for 1024 by 600 at (0,
  // 0) calls ResizeTo alone.
  const Rect current = GetWindowRect(GetTopLevelWindow(view_->window()));
  if (requested.origin() != current.origin()) services->MoveTo(requested.left, requested.top);
  if (requested.size() != current.size()) services->ResizeTo(requested.width(), requested.height());
}

bool BrowserControl::OnContextMenu() {
  UiHandler* handler = host_.ui_handler();
  const Point point = GetWindowRect(view_->window()).origin();
  // True lets the page show its own menu, which is also the answer without a handler. The point
  // handed over is the view window's top left corner, not the pointer's position.
  return !handler || handler->ShowContextMenu(kContextMenuDefault, point) != kOk;
}

bool BrowserControl::OnDrop() {
  // A control that is not registered as a drop target refuses before the handler is asked.
  if (!drop_target_) return false;
  UiHandler* handler = host_.ui_handler();
  return !handler || handler->GetDropTarget() != kOk;
}

void BrowserControl::OnResourceLoaded(const ResourceLoad& load) {
  // The load is already over, so its whole course is reported at once with the view's own times.
  // The response goes in before the completion, because the status callback looks up the code when
  // the request completes.
  const RequestHandle request =
      BeginRequest(GetControlSession(), "GET", WideToUtf8(load.url), "", load.sent_ms);
  if (request == RequestHandle::kNone) return;
  if (load.http_status > 0)
    ReportResponse(request, static_cast<unsigned>(load.http_status), WideToUtf8(load.mime_type));
  // A load without a receive time uses its send time instead.
  ReportBytesReceived(request, load.byte_count, load.received_ms ? load.received_ms : load.sent_ms);
  ReportComplete(request);
}

}  // namespace velmo::platform
