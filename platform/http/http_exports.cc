/*
 * Puts plain C functions over HttpRequest: two start a transfer, the getters read it, and both
 * cancels are the same release as vlFreeHttp. Only the releasing calls accept a null request; the
 * getters use it unchecked.
 */
#include "platform/http/http_exports.h"

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/http/http_request.h"

namespace velmo::platform {

void vlHttpStartup() { GetHttpSession(); }

HttpRequest* vlAsyncGet(const char* url, const char* headers, HttpCompletion completion,
                        void* context, int /*reserved*/) {
  return HttpRequest::Start(
      url, {.headers = headers ? headers : "", .completion = completion, .context = context});
}

HttpRequest* vlAsyncDownload(const char* url, int /*reserved*/, const char* path,
                             HttpCompletion completion, void* context, HttpProgress progress) {
  // An empty path would make HttpRequest keep the body in memory instead of writing a file.
  if (!path || !*path) return nullptr;
  return HttpRequest::Start(url, {.native_path = ToNativePath(Utf8ToWide(path)),
                                  .completion = completion,
                                  .progress = progress,
                                  .context = context,
                                  .limits = kPictureDownloadLimits});
}

void vlAsyncCancel(HttpRequest* request) { vlFreeHttp(request); }

void vlAsyncCancelDownload(HttpRequest* request) { vlFreeHttp(request); }

int vlGetHttpCode(HttpRequest* request) { return request->code(); }

const char* vlGetHttpHeader(HttpRequest* request, const char* name) {
  return request->GetHeader(name);
}

const char* vlGetHttpBody(HttpRequest* request) { return request->body().c_str(); }

size_t vlGetHttpBodyLen(HttpRequest* request) { return request->body().size(); }

// The code is set once a whole body has come, whatever the status, so a 404 counts as success too.
bool vlIsSuccess(HttpRequest* request) { return request->code() != 0; }

void vlFreeHttp(HttpRequest* request) {
  if (request) request->Release();
}

}  // namespace velmo::platform
