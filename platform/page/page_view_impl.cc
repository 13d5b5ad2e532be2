#include "platform/page/page_view_impl.h"

#include <libsoup/soup.h>

#include <algorithm>

#include "platform/base/clock.h"
#include "platform/base/glib_ptr.h"
#include "platform/base/text.h"
#include "platform/page/engine_context.h"
#include "platform/page/picture_store.h"
#include "platform/page/plain_window.h"
#include "platform/window/widget_host.h"

namespace velmo::platform {
namespace {

constexpr std::string_view kBlank = "about:blank";
// As long as the HTTP library waits for a server that has gone silent.
constexpr guint kSilenceSeconds = 20;
// The engine follows this many redirects at most, and then fails with an error of no domain.
constexpr int kMostRedirects = 20;
// Addresses that frames were asked to load and whose request has not started yet.
constexpr size_t kMaxFrameTargets = 32;
// The engine gives no error when it refuses a request to a restricted port: it shows a blank page
// instead. These are its words for that refusal.
constexpr std::u16string_view kRestrictedPortReason = u"Not allowed to use restricted network port";

constexpr const char* kNoScrollBars =
    "html { scrollbar-width: none; } ::-webkit-scrollbar { display: none; width: 0; height: 0; }";

std::u16string GetUri(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri ? Utf8ToWide(uri) : std::u16string();
}

bool IsBlank(std::u16string_view url) {
  return url.empty() || EqualsIgnoringCase(url, u"about:blank");
}

bool IsDomain(const GError* error, const char* domain) {
  return error && g_strcmp0(g_quark_to_string(error->domain), domain) == 0;
}

NavigationError::Kind ClassifyError(const GError* error) {
  using Kind = NavigationError::Kind;
  if (error->domain == G_RESOLVER_ERROR) return Kind::kHostNotFound;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_CONNECTION_CLOSED:
        return Kind::kCannotConnect;
      case G_IO_ERROR_TIMED_OUT:
        return Kind::kTimedOut;
      default:
        return Kind::kOther;
    }
  }
  if (error->domain == G_TLS_ERROR) return Kind::kBadCertificate;
  if (IsDomain(error, "soup-session-error-quark") &&
      error->code == SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS) {
    return Kind::kTooManyRedirects;
  }
  // The engine wraps some of them: name resolution and refused connections among them.
  if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_TRANSPORT) {
    return Kind::kCannotConnect;
  }
  if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL)
    return Kind::kCannotShow;
  if (error->domain == WEBKIT_POLICY_ERROR) {
    switch (error->code) {
      case WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI:
        return Kind::kCannotShow;
      case WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE:
      case WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE:
        return Kind::kNotShown;
      default:
        return Kind::kRefused;
    }
  }
  return Kind::kOther;
}

// A loop of redirects fails with an error that tells nothing of its kind but its words.
NavigationError::Kind ClassifyFailure(const GError* error, int redirects) {
  if (redirects >= kMostRedirects) return NavigationError::Kind::kTooManyRedirects;
  return ClassifyError(error);
}

bool IsCancelled(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
}

// The engine ends a load so when its answer was refused, by the view or by the engine itself on
// the way to another navigation.
bool IsInterrupted(const GError* error) {
  return g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
}

// The view that deferred work was made for, or null once it has gone. Nothing holds it: a call
// that it makes may end it.
template <typename View>
View* Find(const std::weak_ptr<View*>& view) {
  const auto held = view.lock();
  return held ? *held : nullptr;
}

// What the response tells of a request that ended.
void ReadResponse(WebKitURIResponse* response, ResourceLoad& load) {
  load.http_status = static_cast<int>(webkit_uri_response_get_status_code(response));
  const char* mime = webkit_uri_response_get_mime_type(response);
  load.mime_type = mime ? Utf8ToWide(mime) : std::u16string();
  load.byte_count = webkit_uri_response_get_content_length(response);
}

}  // namespace

struct PageViewImpl::ResourceWatch {
  std::weak_ptr<PageViewImpl*> view;
  WebKitWebResource* resource;  // Alive while the watch is: it ends with the signals' closures.
  int64_t sent_ms;
  bool frame_document = false;
  int redirects = 0;

  // What is known of the request now.
  ResourceLoad MakeLoad(bool failed) const;
  static void OnEnded(WebKitWebResource* resource, ResourceWatch* watch, const GError* error);
  // A redirect ends the request that it answered; the one that follows it starts now.
  static void OnSentRequest(WebKitWebResource* resource, WebKitURIRequest* request,
                            WebKitURIResponse* redirect, ResourceWatch* watch);
  // Forgets the watch in its view and frees it.
  static void Free(gpointer data, GClosure*);
};

// The body of a request that ended is being read, to count it, or to keep a picture.
struct PageViewImpl::BodyReading {
  std::weak_ptr<PageViewImpl*> view;
  ResourceLoad load;
  std::string url;
  bool keep;
  bool count;

  static void OnRead(GObject* source, GAsyncResult* result, gpointer data);
};

std::unique_ptr<PageViewImpl> PageViewImpl::Create(const PageViewOptions& options) {
  std::unique_ptr<PageViewImpl> impl(new PageViewImpl());
  if (!impl->Start(options)) return nullptr;
  return impl;
}

bool PageViewImpl::Start(const PageViewOptions& options) {
  WindowOptions window;
  window.kind = WindowKind::kChild;
  window.parent = options.parent;
  window.rect = options.rect;
  window.class_name = "VelmoPage";
  window.visible = options.visible;
  if (CreateWindow(window) == WindowHandle::kNone) return false;

  content_ = webkit_user_content_manager_new();
  WebKitWebView* related = nullptr;
  if (options.related && options.related->impl_) {
    related = options.related->impl_->view();
    group_ = options.related->impl_->group_;
  }
  // A view with a process of its own takes over one that was started early, if any.
  const SpareView spare = related ? SpareView() : TakeSpareView();
  if (spare.view) {
    related = spare.view.get();
    group_ = spare.group;
  }
  if (!group_) group_ = std::make_shared<WebProcessGroup>();
  const WebProcessLaunch launch(group_);
  view_ =
      WEBKIT_WEB_VIEW(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                             "user-content-manager", content_, nullptr)
                              : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", GetWebContext(),
                                             "user-content-manager", content_, nullptr));
  g_object_ref_sink(view_);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  // The owner decides about every new window, also those that no click asked for.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);

  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(OnLoadFailedWithTlsErrors),
                   this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitle), this);
  g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(OnMouseTarget), this);
  g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed",
                   G_CALLBACK(OnHistoryChanged), this);
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
  g_signal_connect(view_, "close", G_CALLBACK(OnClose), this);
  g_signal_connect(view_, "drag-motion", G_CALLBACK(OnDragMotion), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(OnDragDrop), this);
  g_signal_connect(view_, "resource-load-started", G_CALLBACK(OnResourceStarted), this);
  g_signal_connect(webkit_web_view_get_window_properties(view_), "notify::geometry",
                   G_CALLBACK(OnGeometry), this);
  if (!options.window_function.empty()) AddWindowFunction(options.window_function);

  PageBridge::Delegate& delegate = *this;
  bridge_ = std::make_unique<PageBridge>(webkit_web_view_get_page_id(view_), group_,
                                         std::u16string(options.window_function), delegate);
  HostWidget(handle(), GTK_WIDGET(view_));
  LoadOwnBlank();
  return true;
}

// The view's own empty document starts the page's process early. Made from data, it is no entry
// of the history: neither the user nor the page can go back to it.
void PageViewImpl::LoadOwnBlank() { webkit_web_view_load_html(view_, "", kBlank.data()); }

PageViewImpl::~PageViewImpl() {
  // Deferred work that holds on to the handle while it runs sees that the view has gone.
  *self_ = nullptr;
  Shut();
  if (handle() != WindowHandle::kNone) DestroyWindow(handle());
  if (view_) g_object_unref(view_);
  if (content_) g_object_unref(content_);
}

// Lets the page run what it was given, and stops every further call to this object.
void PageViewImpl::Shut() {
  if (!bridge_) return;
  // A page that is stuck would hold on to its process for good.
  const bool stuck =
      !bridge_->IsAnswering() || (view_ && !webkit_web_view_get_is_web_process_responsive(view_));
  bridge_.reset();
  if (queued_source_) g_source_remove(queued_source_);
  queued_source_ = 0;
  queued_.clear();
  StopSilenceDeadline();
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
  if (stuck) webkit_web_view_terminate_web_process(view_);
}

std::optional<intptr_t> PageViewImpl::ProcessWindowMessage(const Message& message) {
  if (message.id == kMsgDestroy) Shut();
  return std::nullopt;
}

bool PageViewImpl::Tell(const std::function<void(PageEvents&)>& event) {
  if (!events_) return true;
  const std::weak_ptr<PageViewImpl*> alive = self_;
  event(*events_);
  return Find(alive) != nullptr;
}

void PageViewImpl::TellSoon(std::function<void(PageEvents&)> event) {
  queued_.push_back(std::move(event));
  if (queued_source_) return;
  queued_source_ = g_idle_add_full(
      G_PRIORITY_DEFAULT, TellQueued, new std::weak_ptr<PageViewImpl*>(self_),
      [](gpointer data) { delete static_cast<std::weak_ptr<PageViewImpl*>*>(data); });
}

gboolean PageViewImpl::TellQueued(gpointer data) {
  PageViewImpl* self = Find(*static_cast<std::weak_ptr<PageViewImpl*>*>(data));
  if (!self) return G_SOURCE_REMOVE;
  self->queued_source_ = 0;
  auto queued = std::move(self->queued_);
  self->queued_.clear();
  for (const auto& event : queued) {
    if (!self->Tell(event)) break;
  }
  return G_SOURCE_REMOVE;
}

std::u16string PageViewImpl::GetShownUrl() const { return GetUri(view_); }

void PageViewImpl::OnFrameDocumentCreated(const std::u16string& url) {
  TellSoon([url](PageEvents& events) { events.OnNavigationStarted(url, false); });
}

void PageViewImpl::OnAppFrameLoaded(const std::u16string& url) {
  TellSoon([url](PageEvents& events) { events.OnDocumentComplete(url, false); });
}

void PageViewImpl::OnPageScriptError(const ScriptError& error) {
  TellSoon([error](PageEvents& events) { events.OnScriptError(error); });
}

void PageViewImpl::OnPageCloseRequested() {
  TellSoon([](PageEvents& events) { events.OnCloseRequested(); });
}

// The place asked for, from where the top-level window is now.
void PageViewImpl::OnPageGeometryRequested(int request, int x, int y) {
  const Rect now = GetWindowRect(GetTopLevelWindow(handle()));
  Rect wanted = now;
  switch (request) {
    case page_protocol::kMoveTo:
      wanted = Rect::At({x, y}, now.size());
      break;
    case page_protocol::kMoveBy:
      wanted = Rect::At({now.left + x, now.top + y}, now.size());
      break;
    case page_protocol::kResizeTo:
      wanted = Rect::At(now.origin(), {x, y});
      break;
    case page_protocol::kResizeBy:
      wanted = Rect::At(now.origin(), {now.width() + x, now.height() + y});
      break;
    default:
      return;
  }
  TellSoon([wanted](PageEvents& events) { events.OnWindowGeometryRequested(wanted); });
}

void PageViewImpl::SetExternal(RefPtr<Dispatch> external) {
  if (bridge_) bridge_->SetExternal(std::move(external));
}

bool PageViewImpl::AddRequestHeader(std::u16string_view name, std::u16string_view value) {
  if (name.empty()) return false;
  headers_.emplace_back(WideToUtf8(name), WideToUtf8(value));
  return true;
}

bool PageViewImpl::Navigate(std::u16string_view url) {
  if (!alive()) return false;
  // Before the first page, an empty document is the view's own as well.
  if (IsBlank(url) &&
      webkit_back_forward_list_get_length(webkit_web_view_get_back_forward_list(view_)) == 0) {
    LoadOwnBlank();
    return true;
  }
  const std::string text = WideToUtf8(url);
  GObjectPtr<WebKitURIRequest> request(webkit_uri_request_new(text.c_str()));
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request.get())) {
    for (const auto& [name, value] : headers_) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
  }
  const WebProcessLaunch launch(group_);
  webkit_web_view_load_request(view_, request.get());
  return true;
}

bool PageViewImpl::Reload() {
  if (!alive()) return false;
  // A view whose process died has forgotten its page.
  const std::u16string url = GetUri(view_);
  if (url.empty()) return last_url_.empty() || Navigate(last_url_);
  // A plain reload cannot carry headers of its own.
  if (!headers_.empty()) return Navigate(url);
  const WebProcessLaunch launch(group_);
  webkit_web_view_reload_bypass_cache(view_);
  return true;
}

bool PageViewImpl::ReloadAppFrame() { return alive() && bridge_->ReloadAppFrame(); }

bool PageViewImpl::RunScript(std::u16string_view script) {
  if (!alive()) return false;
  if (bridge_->RunScript(script)) return true;
  const std::string text = WideToUtf8(script);
  webkit_web_view_evaluate_javascript(view_, text.c_str(), static_cast<gssize>(text.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return true;
}

void PageViewImpl::HideScrollBars() {
  if (scroll_bars_hidden_ || !content_) return;
  scroll_bars_hidden_ = true;
  WebKitUserStyleSheet* sheet =
      webkit_user_style_sheet_new(kNoScrollBars, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content_, sheet);
  webkit_user_style_sheet_unref(sheet);
}

void PageViewImpl::LoadPictures(bool load) {
  if (view_) webkit_settings_set_auto_load_images(webkit_web_view_get_settings(view_), load);
}

std::u16string PageViewImpl::GetAppFrameUrl() const {
  std::u16string url = bridge_ ? bridge_->GetAppFrameUrl() : std::u16string();
  return url.empty() ? GetUri(view()) : url;
}

void PageViewImpl::ReportFailure(NavigationError error) {
  // The server's own page for an error status is the document, and it loads to its end as any
  // other; whether the status counts as a failure is the owner's to say.
  if (error.kind != NavigationError::Kind::kHttpStatus) failed_ = true;
  Tell([&](PageEvents& events) { events.OnNavigationFailed(error); });
}

void PageViewImpl::StartSilenceDeadline() {
  StopSilenceDeadline();
  silence_source_ = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kSilenceSeconds, OnSilenceDeadline,
      new std::weak_ptr<PageViewImpl*>(self_),
      [](gpointer data) { delete static_cast<std::weak_ptr<PageViewImpl*>*>(data); });
}

void PageViewImpl::StopSilenceDeadline() {
  if (silence_source_) g_source_remove(silence_source_);
  silence_source_ = 0;
}

gboolean PageViewImpl::OnSilenceDeadline(gpointer data) {
  const auto& alive = *static_cast<std::weak_ptr<PageViewImpl*>*>(data);
  PageViewImpl* self = Find(alive);
  if (!self) return G_SOURCE_REMOVE;
  self->silence_source_ = 0;
  const std::u16string url = self->target_url_.empty() ? GetUri(self->view_) : self->target_url_;
  // Stopped before the failure is told, so that a navigation its owner starts on hearing it goes
  // ahead; marked failed first, so that the load which the stop ends is not taken for complete.
  self->failed_ = true;
  webkit_web_view_stop_loading(self->view_);
  self->ReportFailure({.kind = NavigationError::Kind::kTimedOut,
                       .url = url,
                       .message = u"The server did not answer"});
  return G_SOURCE_REMOVE;
}

void PageViewImpl::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, PageViewImpl* self) {
  const std::u16string url = GetUri(view);
  // Until the load commits. The view may still show its previous address when a load starts.
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
    self->StartSilenceDeadline();
  } else {
    self->StopSilenceDeadline();
  }
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->failed_ = false;
      self->redirects_ = 0;
      self->unshown_reason_.clear();
      // The engine asked about this navigation just before it began. Its start is told once its
      // request starts, or when it ends without one.
      self->target_url_ = self->decided_url_.empty() ? url : std::exchange(self->decided_url_, {});
      self->announce_pending_ = !IsBlank(self->target_url_);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      ++self->redirects_;
      break;
    case WEBKIT_LOAD_COMMITTED: {
      if (IsBlank(url)) {
        if (!IsBlank(self->target_url_)) self->ReportRefusal();
        break;
      }
      // A page taken from the history's cache makes no request.
      if (self->announce_pending_ && !self->AnnounceNavigation(url)) return;
      self->last_url_ = url;
      if (!self->Tell([&](PageEvents& events) { events.OnNavigationCommitted(url); })) return;
      WebKitWebResource* main = webkit_web_view_get_main_resource(view);
      WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
      const unsigned status = response ? webkit_uri_response_get_status_code(response) : 0;
      if (status >= 400) {
        self->ReportFailure({.kind = NavigationError::Kind::kHttpStatus,
                             .url = url,
                             .http_status = static_cast<int>(status)});
      }
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      if (!self->failed_ && !IsBlank(url)) {
        self->Tell([&](PageEvents& events) { events.OnDocumentComplete(url, true); });
      }
      break;
    default:
      break;
  }
}

bool PageViewImpl::AnnounceNavigation(const std::u16string& url) {
  announce_pending_ = false;
  return Tell([&](PageEvents& events) { events.OnNavigationStarted(url, true); });
}

void PageViewImpl::ReportRefusal() {
  const std::u16string url = std::exchange(target_url_, {});
  if (announce_pending_ && !AnnounceNavigation(url)) return;
  ReportFailure({.kind = NavigationError::Kind::kRefused,
                 .url = url,
                 .message = std::u16string(kRestrictedPortReason)});
}

gboolean PageViewImpl::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                    PageViewImpl* self) {
  self->StopSilenceDeadline();
  // Only a navigation that gave way to another, or that was stopped, did not fail. Whatever else
  // the engine ends, a refusal of its own among them, is a failure of the page.
  if (IsCancelled(error) || self->IsTakenOver(error)) return FALSE;
  const std::u16string url = uri ? Utf8ToWide(uri) : self->target_url_;
  if (self->announce_pending_ && !self->AnnounceNavigation(url)) return TRUE;
  std::u16string reason = Utf8ToWide(error->message);
  if (IsInterrupted(error)) reason = std::exchange(self->unshown_reason_, {});
  self->ReportFailure(
      {.kind = ClassifyFailure(error, self->redirects_), .url = url, .message = std::move(reason)});
  // The owner shows a failure of its own; the engine's error page would load, and complete, as a
  // document of its own.
  return TRUE;
}

// A load that the engine interrupted without the view having refused its answer gave way to
// another navigation: the engine drops a policy check that a newer navigation overtakes.
bool PageViewImpl::IsTakenOver(const GError* error) const {
  return IsInterrupted(error) && unshown_reason_.empty();
}

gboolean PageViewImpl::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, PageViewImpl* self) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      self->NoteNavigationAction(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      return FALSE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return self->RefuseUnshownAnswer(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    default:
      return FALSE;
  }
}

void PageViewImpl::NoteNavigationAction(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!uri) return;
  decided_url_ = Utf8ToWide(uri);
  if (frame_targets_.size() >= kMaxFrameTargets) frame_targets_.pop_front();
  frame_targets_.emplace_back(uri);
}

bool PageViewImpl::TakeFrameTarget(const std::string& url) {
  const auto found = std::ranges::find(frame_targets_, url);
  if (found == frame_targets_.end()) return false;
  frame_targets_.erase(found);
  return true;
}

bool PageViewImpl::RefuseUnshownAnswer(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
  const char* disposition =
      headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  // The engine would save it in the user's folders, unasked: in a frame too.
  const bool download = disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
    NoteFrameAnswer(response);
    if (download) webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return download;
  }
  const bool shown = webkit_response_policy_decision_is_mime_type_supported(decision);
  if (shown && !download) return false;
  const char* mime = response ? webkit_uri_response_get_mime_type(response) : nullptr;
  unshown_reason_ = download ? u"The answer is a download"
                             : u"The engine cannot show a document of type " +
                                   Utf8ToWide(mime ? mime : "unknown");
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return true;
}

gboolean PageViewImpl::OnLoadFailedWithTlsErrors(WebKitWebView*, const char* uri, GTlsCertificate*,
                                                 GTlsCertificateFlags, PageViewImpl* self) {
  self->ReportFailure({.kind = NavigationError::Kind::kBadCertificate,
                       .url = uri ? Utf8ToWide(uri) : std::u16string()});
  return FALSE;
}

void PageViewImpl::OnProcessTerminated(WebKitWebView* view,
                                       WebKitWebProcessTerminationReason reason,
                                       PageViewImpl* self) {
  if (self->bridge_) self->bridge_->OnProcessGone();
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "The page's process crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                        ? "The page's process ran out of memory"
                        : "The page's process was ended";
  self->ReportFailure({.kind = NavigationError::Kind::kWebProcessGone,
                       .url = GetUri(view),
                       .message = Utf8ToWide(why)});
}

void PageViewImpl::OnTitle(WebKitWebView* view, GParamSpec*, PageViewImpl* self) {
  const char* title = webkit_web_view_get_title(view);
  const std::u16string text = title ? Utf8ToWide(title) : std::u16string();
  self->Tell([&](PageEvents& events) { events.OnTitleChanged(text); });
}

void PageViewImpl::OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint,
                                 PageViewImpl* self) {
  const char* link = webkit_hit_test_result_context_is_link(hit)
                         ? webkit_hit_test_result_get_link_uri(hit)
                         : nullptr;
  std::u16string text = link ? Utf8ToWide(link) : std::u16string();
  if (text == self->status_text_) return;
  self->status_text_ = text;
  self->Tell([&](PageEvents& events) { events.OnStatusTextChanged(text); });
}

void PageViewImpl::OnHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                    PageViewImpl* self) {
  const bool back = webkit_web_view_can_go_back(self->view_);
  const bool forward = webkit_web_view_can_go_forward(self->view_);
  if (back == self->can_go_back_ && forward == self->can_go_forward_) return;
  self->can_go_back_ = back;
  self->can_go_forward_ = forward;
  self->Tell([&](PageEvents& events) { events.OnBackForwardChanged(back, forward); });
}

GtkWidget* PageViewImpl::OnCreate(WebKitWebView* view, WebKitNavigationAction* action,
                                  PageViewImpl* self) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  const std::u16string url = uri ? Utf8ToWide(uri) : std::u16string();
  const bool user = webkit_navigation_action_is_user_gesture(action);
  bool taken = false;
  if (!self->Tell([&](PageEvents& events) { taken = events.OnNewWindowRequested(url, user); })) {
    return nullptr;
  }
  return taken ? nullptr : GTK_WIDGET(OpenPlainWindow(view));
}

gboolean PageViewImpl::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                     WebKitHitTestResult*, PageViewImpl* self) {
  bool allowed = false;
  if (!self->Tell([&](PageEvents& events) { allowed = events.OnContextMenu(); })) return TRUE;
  return !allowed;
}

// A page's moveTo, moveBy, resizeTo and resizeBy end here: the engine keeps the place that the
// page asks for in the view's window properties and moves nothing itself.
void PageViewImpl::OnGeometry(WebKitWindowProperties* properties, GParamSpec*, PageViewImpl* self) {
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(properties, &geometry);
  const Rect requested = Rect::At({geometry.x, geometry.y}, {geometry.width, geometry.height});
  self->Tell([&](PageEvents& events) { events.OnWindowGeometryRequested(requested); });
}

void PageViewImpl::AddWindowFunction(std::u16string_view name) {
  // Only a plain name may be written into the script.
  const bool plain = std::ranges::all_of(name, [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
  });
  if (name.empty() || !plain) return;
  const std::string key = WideToUtf8(name);
  // What it uses is taken while the document is new, before the page's scripts could replace it.
  const std::string script =
      "(function () { const apply = Reflect.apply; const global = window;"
      " Object.defineProperty(global, '" +
      key +
      "', { value: function () {"
      " const external = global.external; return apply(external['" +
      key +
      "'], external,"
      " arguments); }, writable: false, configurable: false }); })();";
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);
}

void PageViewImpl::OnClose(WebKitWebView*, PageViewImpl* self) {
  self->Tell([](PageEvents& events) { events.OnCloseRequested(); });
}

// Asked once a drag enters: a refused drag never reaches the engine, so it keeps no state of it.
gboolean PageViewImpl::OnDragMotion(GtkWidget*, GdkDragContext* context, int, int, guint time,
                                    PageViewImpl* self) {
  bool allowed = false;
  if (!self->Tell([&](PageEvents& events) { allowed = events.OnDrop(); })) return TRUE;
  if (allowed) return FALSE;
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

gboolean PageViewImpl::OnDragDrop(GtkWidget*, GdkDragContext* context, int, int, guint time,
                                  PageViewImpl* self) {
  bool allowed = false;
  if (!self->Tell([&](PageEvents& events) { allowed = events.OnDrop(); })) return TRUE;
  if (allowed) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

void PageViewImpl::OnResourceStarted(WebKitWebView* view, WebKitWebResource* resource,
                                     WebKitURIRequest* request, PageViewImpl* self) {
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  const bool main = resource == webkit_web_view_get_main_resource(view);
  auto* watch = new ResourceWatch{self->self_, resource, NowMilliseconds()};
  if (uri) watch->frame_document = self->TakeFrameTarget(uri) && !main;
  self->watches_.insert(watch);
  g_signal_connect_data(resource, "finished",
                        G_CALLBACK(+[](WebKitWebResource* resource, ResourceWatch* watch) {
                          ResourceWatch::OnEnded(resource, watch, nullptr);
                        }),
                        watch, &ResourceWatch::Free, G_CONNECT_DEFAULT);
  g_signal_connect(
      resource, "failed",
      G_CALLBACK(+[](WebKitWebResource* resource, GError* error, ResourceWatch* watch) {
        ResourceWatch::OnEnded(resource, watch, error);
      }),
      watch);
  g_signal_connect(resource, "sent-request", G_CALLBACK(ResourceWatch::OnSentRequest), watch);
  if (main && uri && self->announce_pending_) self->AnnounceNavigation(Utf8ToWide(uri));
}

void PageViewImpl::ResourceWatch::Free(gpointer data, GClosure*) {
  auto* watch = static_cast<ResourceWatch*>(data);
  if (PageViewImpl* view = Find(watch->view)) view->watches_.erase(watch);
  delete watch;
}

ResourceLoad PageViewImpl::ResourceWatch::MakeLoad(bool failed) const {
  ResourceLoad load;
  const char* uri = webkit_web_resource_get_uri(resource);
  load.url = uri ? Utf8ToWide(uri) : std::u16string();
  load.sent_ms = sent_ms;
  load.received_ms = NowMilliseconds();
  load.failed = failed;
  if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
    ReadResponse(response, load);
  }
  return load;
}

void PageViewImpl::ResourceWatch::OnSentRequest(WebKitWebResource*, WebKitURIRequest*,
                                                WebKitURIResponse* redirect, ResourceWatch* watch) {
  if (!redirect) return;
  ++watch->redirects;
  ResourceLoad load;
  const char* uri = webkit_uri_response_get_uri(redirect);
  load.url = uri ? Utf8ToWide(uri) : std::u16string();
  ReadResponse(redirect, load);
  load.sent_ms = watch->sent_ms;
  load.received_ms = NowMilliseconds();
  watch->sent_ms = load.received_ms;
  if (PageViewImpl* view = Find(watch->view)) view->ReportResource(load);
}

void PageViewImpl::ResourceWatch::OnEnded(WebKitWebResource* resource, ResourceWatch* watch,
                                          const GError* error) {
  const bool failed = error != nullptr;
  ResourceLoad load = watch->MakeLoad(failed);
  const char* uri = webkit_web_resource_get_uri(resource);
  const std::weak_ptr<PageViewImpl*> alive = watch->view;
  const bool frame_document = watch->frame_document;
  const int redirects = watch->redirects;
  // Frees the watch.
  g_signal_handlers_disconnect_by_data(resource, watch);
  PageViewImpl* view = Find(alive);
  const bool keep = uri && !failed && load.http_status < 400 && IsPicture(load.mime_type);
  // Many responses state no length; their body is counted once it is all there.
  const bool count = view && !failed && load.byte_count <= 0;
  if (view && !count) view->ReportResource(load);
  // A frame's error status is told as its answer arrives; this is for those that got none.
  if (frame_document && failed && !IsCancelled(error) && (view = Find(alive))) {
    view->ReportFrameFailure({.kind = ClassifyFailure(error, redirects),
                              .url = load.url,
                              .message = Utf8ToWide(error->message),
                              .top_level = false});
  }
  if (!keep && !count) return;
  // The body is read once, for both.
  auto* reading = new BodyReading{alive, std::move(load), uri ? uri : "", keep, count};
  if (count && (view = Find(alive))) view->readings_.insert(reading);
  webkit_web_resource_get_data(resource, nullptr, &BodyReading::OnRead, reading);
}

void PageViewImpl::BodyReading::OnRead(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<BodyReading> reading(static_cast<BodyReading*>(data));
  PageViewImpl* view = Find(reading->view);
  if (view) view->readings_.erase(reading.get());
  gsize size = 0;
  Owned<guchar, g_free> bytes(
      webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, &size, nullptr));
  if (reading->keep && bytes) KeepPicture(reading->url, reading->load.mime_type, bytes.get(), size);
  if (!reading->count || !view) return;
  reading->load.byte_count = size;
  view->ReportResource(reading->load);
}

void PageViewImpl::NoteFrameAnswer(WebKitURIResponse* response) {
  const unsigned status = response ? webkit_uri_response_get_status_code(response) : 0;
  if (status < 400) return;
  const char* uri = webkit_uri_response_get_uri(response);
  NavigationError error{.kind = NavigationError::Kind::kHttpStatus,
                        .url = uri ? Utf8ToWide(uri) : std::u16string(),
                        .http_status = static_cast<int>(status),
                        .top_level = false};
  // The engine waits for the decision; the receiver hears of it afterwards.
  TellSoon([error](PageEvents& events) { events.OnNavigationFailed(error); });
}

void PageViewImpl::ReportResource(const ResourceLoad& load) {
  Tell([&](PageEvents& events) { events.OnResourceLoaded(load); });
}

void PageViewImpl::ReportFrameFailure(NavigationError error) {
  error.top_level = false;
  Tell([&](PageEvents& events) { events.OnNavigationFailed(error); });
}

void PageViewImpl::ReportUnfinishedRequests() {
  const std::weak_ptr<PageViewImpl*> alive = self_;
  // Bodies still being counted are told with the count unknown, and not again once they arrive.
  for (BodyReading* reading : std::exchange(readings_, {})) {
    reading->count = false;
    ReportResource(reading->load);
    if (!Find(alive)) return;
  }
  while (!watches_.empty()) {
    ResourceWatch* watch = *watches_.begin();
    const ResourceLoad load = watch->MakeLoad(/*failed=*/true);
    // Frees the watch, which leaves the set.
    g_signal_handlers_disconnect_by_data(watch->resource, watch);
    watches_.erase(watch);
    ReportResource(load);
    if (!Find(alive)) return;
  }
}

}  // namespace velmo::platform
