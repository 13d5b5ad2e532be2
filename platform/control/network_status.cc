#include "platform/control/network_status.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "platform/base/text.h"

namespace velmo::platform {
namespace {

// Requests that a page sent and that have not completed. Pages of many tabs may load at once, but
// a request that the engine never finishes must not pin memory for good.
constexpr size_t kMaxOpenRequests = 4096;

struct Session {
  uintptr_t context = 0;
  StatusCallback callback = nullptr;
};

struct Request {
  SessionHandle session = SessionHandle::kNone;
  std::string raw_headers;
  std::string host;
  std::optional<unsigned> status;
  std::string content_type;
  int64_t sent_ms = 0;
  std::optional<int64_t> received_ms;
};

struct State {
  std::mutex mutex;
  std::map<SessionHandle, Session> sessions;
  std::map<RequestHandle, Request> requests;
  uint32_t last_session = 0;
  uint64_t last_request = 0;
};

State& GetState() {
  static auto* state = new State();
  return *state;
}

std::atomic<StatusCallbackSetter> setter_slot{&InstallSessionCallback};

// "scheme://host[:port]/path?query" split for a request line.
std::pair<std::string, std::string> SplitUrl(std::string_view url) {
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {"", std::string(url)};
  const std::string_view rest = url.substr(scheme_end + 3);
  const size_t path_start = rest.find('/');
  if (path_start == std::string_view::npos) return {std::string(rest), "/"};
  return {std::string(rest.substr(0, path_start)), std::string(rest.substr(path_start))};
}

std::string MakeRawHeaders(std::string_view method, const std::string& host,
                           const std::string& path, std::string_view headers) {
  std::string raw = std::string(method.empty() ? "GET" : method) + ' ' + path + " HTTP/1.1\r\n";
  raw += "Host: " + host + "\r\n";
  raw += headers;
  return raw;
}

void Notify(RequestHandle handle, RequestStatus status, const void* info, uint32_t length) {
  StatusCallback callback = nullptr;
  uintptr_t context = 0;
  {
    State& state = GetState();
    const std::lock_guard lock(state.mutex);
    const auto request = state.requests.find(handle);
    if (request == state.requests.end()) return;
    const auto session = state.sessions.find(request->second.session);
    if (session == state.sessions.end()) return;
    callback = session->second.callback;
    context = session->second.context;
  }
  // Outside the lock: the callback asks about the request.
  if (callback) callback(handle, context, status, info, length);
}

}  // namespace

StatusCallback SetStatusCallback(SessionHandle session, StatusCallback callback) {
  return setter_slot.load()(session, callback);
}

StatusCallbackSetter ReplaceStatusCallbackSetter(StatusCallbackSetter setter) {
  return setter_slot.exchange(setter ? setter : &InstallSessionCallback);
}

StatusCallback InstallSessionCallback(SessionHandle session, StatusCallback callback) {
  State& state = GetState();
  const std::lock_guard lock(state.mutex);
  const auto found = state.sessions.find(session);
  if (found == state.sessions.end()) return nullptr;
  return std::exchange(found->second.callback, callback);
}

SessionHandle OpenSession(uintptr_t context) {
  State& state = GetState();
  const std::lock_guard lock(state.mutex);
  const auto handle = static_cast<SessionHandle>(++state.last_session);
  state.sessions[handle] = {.context = context};
  return handle;
}

void CloseSession(SessionHandle session) {
  State& state = GetState();
  const std::lock_guard lock(state.mutex);
  state.sessions.erase(session);
  std::erase_if(state.requests, [&](const auto& entry) { return entry.second.session == session; });
}

bool IsSessionOpen(SessionHandle session) {
  State& state = GetState();
  const std::lock_guard lock(state.mutex);
  return state.sessions.contains(session);
}

std::optional<std::u16string> QueryRequestInfo(RequestHandle handle, RequestInfo info) {
  State& state = GetState();
  const std::lock_guard lock(state.mutex);
  const auto found = state.requests.find(handle);
  if (found == state.requests.end()) return std::nullopt;
  const Request& request = found->second;
  switch (info) {
    case RequestInfo::kRawRequestHeaders:
      return Utf8ToWide(request.raw_headers);
    case RequestInfo::kHost:
      return Utf8ToWide(request.host);
    case RequestInfo::kStatusCode:
      if (!request.status) return std::nullopt;
      return NumberToWide(*request.status);
    case RequestInfo::kContentType:
      if (!request.status) return std::nullopt;
      return Utf8ToWide(request.content_type);
  }
  return std::nullopt;
}

std::optional<int64_t> QueryRequestTime(RequestHandle handle, RequestTime time) {
  State& state = GetState();
  const std::lock_guard lock(state.mutex);
  const auto found = state.requests.find(handle);
  if (found == state.requests.end()) return std::nullopt;
  if (time == RequestTime::kSent) return found->second.sent_ms;
  return found->second.received_ms;
}

RequestHandle BeginRequest(SessionHandle session, std::string_view method, std::string_view url,
                           std::string_view headers, int64_t sent_ms) {
  const auto [host, path] = SplitUrl(url);
  RequestHandle handle;
  {
    State& state = GetState();
    const std::lock_guard lock(state.mutex);
    if (!state.sessions.contains(session)) return RequestHandle::kNone;
    if (state.requests.size() >= kMaxOpenRequests) state.requests.erase(state.requests.begin());
    handle = static_cast<RequestHandle>(++state.last_request);
    state.requests[handle] = {.session = session,
                              .raw_headers = MakeRawHeaders(method, host, path, headers),
                              .host = host,
                              .sent_ms = sent_ms};
  }
  Notify(handle, RequestStatus::kRequestSent, nullptr, 0);
  return handle;
}

void ReportResponse(RequestHandle handle, unsigned status, std::string_view content_type) {
  State& state = GetState();
  const std::lock_guard lock(state.mutex);
  const auto found = state.requests.find(handle);
  if (found == state.requests.end()) return;
  found->second.status = status;
  found->second.content_type = content_type;
}

void ReportBytesReceived(RequestHandle handle, uint64_t total_bytes, int64_t received_ms) {
  {
    State& state = GetState();
    const std::lock_guard lock(state.mutex);
    const auto found = state.requests.find(handle);
    if (found == state.requests.end()) return;
    found->second.received_ms = received_ms;
  }
  const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(total_bytes, UINT32_MAX));
  Notify(handle, RequestStatus::kResponseReceived, &count, sizeof(count));
}

void ReportRedirect(RequestHandle handle, std::string_view new_url, int64_t sent_ms) {
  Notify(handle, RequestStatus::kRedirect, nullptr, 0);
  const auto [host, path] = SplitUrl(new_url);
  {
    State& state = GetState();
    const std::lock_guard lock(state.mutex);
    const auto found = state.requests.find(handle);
    if (found == state.requests.end()) return;
    found->second.raw_headers = MakeRawHeaders("GET", host, path, "");
    found->second.host = host;
    found->second.status.reset();
    found->second.content_type.clear();
    found->second.sent_ms = sent_ms;
    found->second.received_ms.reset();
  }
  Notify(handle, RequestStatus::kRequestSent, nullptr, 0);
}

void ReportComplete(RequestHandle handle) {
  Notify(handle, RequestStatus::kRequestComplete, nullptr, 0);
  State& state = GetState();
  const std::lock_guard lock(state.mutex);
  state.requests.erase(handle);
}

}  // namespace velmo::platform
