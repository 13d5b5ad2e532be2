#pragma once

// The network status of the pages' requests. Each engine opens a session and installs a status
// callback for it; the control reports every step of every request of its views to the callback of
// its session. Installing goes through a replaceable setter, so that a monitor can put its own
// callback in place of an engine's and pass the steps on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::platform {

// Numbers one request from its sending to its completion. Never reused.
enum class RequestHandle : uint64_t { kNone = 0 };

// Numbers the requests whose steps go to one callback. Never reused.
enum class SessionHandle : uint32_t { kNone = 0 };

enum class RequestStatus : uint32_t {
  kRequestSent = 31,
  kResponseReceived = 41,  // `info` points to the uint32_t count of body bytes received so far.
  kRequestComplete = 100,
  kRedirect = 110,  // The response was a redirect; the next request on the handle follows it.
};

// Called on the user-interface thread, with the context that the session was opened with.
using StatusCallback = void (*)(RequestHandle request, uintptr_t context, RequestStatus status,
                                const void* info, uint32_t info_length);

// Installs the callback of a session and gives the one it replaces.
using StatusCallbackSetter = StatusCallback (*)(SessionHandle session, StatusCallback callback);

// What engines call. It goes through the setter that is in the slot.
StatusCallback SetStatusCallback(SessionHandle session, StatusCallback callback);

// The slot. Replacing gives the setter that was in it; the replacement calls that one to install.
StatusCallbackSetter ReplaceStatusCallbackSetter(StatusCallbackSetter setter);

// The setter that the slot holds at first.
StatusCallback InstallSessionCallback(SessionHandle session, StatusCallback callback);

// The context is handed to the session's callback.
SessionHandle OpenSession(uintptr_t context);
// Its callback is called no more.
void CloseSession(SessionHandle session);
bool IsSessionOpen(SessionHandle session);

enum class RequestInfo {
  kRawRequestHeaders,  // The request line and the request's headers, each line ending in CRLF.
  kHost,               // The Host header of the request.
  kStatusCode,         // Of the response, in decimal digits.
  kContentType,        // The response's Content-Type header.
};

// Nothing when the request is not known, or the fact not yet. Any thread may ask.
std::optional<std::u16string> QueryRequestInfo(RequestHandle request, RequestInfo info);

enum class RequestTime { kSent, kReceived };

// When the step happened, in milliseconds since 1970; nothing when it has not.
std::optional<int64_t> QueryRequestTime(RequestHandle request, RequestTime time);

// The steps of a request, as a view reports them. Each reaches the session's callback at once.
// Times are milliseconds since 1970, and may lie in the past: a view may tell of a request late.
RequestHandle BeginRequest(SessionHandle session, std::string_view method, std::string_view url,
                           std::string_view headers, int64_t sent_ms);
void ReportResponse(RequestHandle request, unsigned status, std::string_view content_type);
void ReportBytesReceived(RequestHandle request, uint64_t total_bytes, int64_t received_ms);
// The request is forgotten afterwards. A redirect keeps it, for the request that follows it.
void ReportRedirect(RequestHandle request, std::string_view new_url, int64_t sent_ms);
void ReportComplete(RequestHandle request);

}  // namespace velmo::platform
