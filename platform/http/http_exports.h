#pragma once

// The exports of the HTTP library, which its users load by name. Transfers run in the main context,
// and no callback is made from inside the call that starts one. Only http and https are taken.

#include <cstddef>

namespace velmo::platform {

inline constexpr char16_t kHttpLibraryName[] = u"libvelmo_http.so";

struct HttpRequest;

// Called once, whether or not the transfer succeeded. The callee frees the request with vlFreeHttp.
using HttpCompletion = void (*)(HttpRequest* request, void* context);
// `total` is 0 while the size is not known.
using HttpProgress = void (*)(void* context, double received, double total);

extern "C" {

void vlHttpStartup();

// Null when the transfer was not started. `headers` is null or lines of "Name: value". A body is
// kept in memory up to 16 MiB and a minute, a download takes up to 64 MiB and five minutes; past
// either the transfer fails, and a download leaves no file.
HttpRequest* vlAsyncGet(const char* url, const char* headers, HttpCompletion completion,
                        void* context, int reserved);
// The file takes its name only when the whole body of a response with status 200 is in it.
HttpRequest* vlAsyncDownload(const char* url, int reserved, const char* path,
                             HttpCompletion completion, void* context, HttpProgress progress);

// Both end and free a running transfer. No callback follows.
void vlAsyncCancel(HttpRequest* request);
void vlAsyncCancelDownload(HttpRequest* request);

// 0 unless a whole response came. The texts are terminated and stay the library's until vlFreeHttp.
int vlGetHttpCode(HttpRequest* request);
const char* vlGetHttpHeader(HttpRequest* request, const char* name);
const char* vlGetHttpBody(HttpRequest* request);
size_t vlGetHttpBodyLen(HttpRequest* request);
// A response came and its body is whole.
bool vlIsSuccess(HttpRequest* request);

void vlFreeHttp(HttpRequest* request);

}  // extern "C"

}  // namespace velmo::platform
