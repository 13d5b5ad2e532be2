#include "webapp/common/http_library.h"

#include <utility>

#include "platform/base/library.h"
#include "webapp/common/folders.h"
#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

constexpr int kHttpOk = 200;

struct HttpExports {
  decltype(&platform::vlHttpStartup) startup;
  decltype(&platform::vlAsyncGet) get;
  decltype(&platform::vlAsyncDownload) download;
  decltype(&platform::vlAsyncCancel) cancel;
  decltype(&platform::vlAsyncCancelDownload) cancel_download;
  decltype(&platform::vlGetHttpCode) get_code;
  decltype(&platform::vlGetHttpHeader) get_header;
  decltype(&platform::vlGetHttpBody) get_body;
  decltype(&platform::vlGetHttpBodyLen) get_body_length;
  decltype(&platform::vlIsSuccess) is_success;
  decltype(&platform::vlFreeHttp) free;
};

// All or nothing: a transfer that could be started but not cancelled would outlive its owner.
std::optional<HttpExports> BindExports() {
  const auto library = platform::Library::Load(GetBinPath() + platform::kHttpLibraryName);
  const auto bind = [&]<typename Function>(Function*& function, const char* name) {
    return (function = library.Find<Function>(name)) != nullptr;
  };
  HttpExports exports;
  const bool bound =
      bind(exports.startup, "vlHttpStartup") && bind(exports.get, "vlAsyncGet") &&
      bind(exports.download, "vlAsyncDownload") && bind(exports.cancel, "vlAsyncCancel") &&
      bind(exports.cancel_download, "vlAsyncCancelDownload") &&
      bind(exports.get_code, "vlGetHttpCode") && bind(exports.get_header, "vlGetHttpHeader") &&
      bind(exports.get_body, "vlGetHttpBody") &&
      bind(exports.get_body_length, "vlGetHttpBodyLen") &&
      bind(exports.is_success, "vlIsSuccess") && bind(exports.free, "vlFreeHttp");
  return bound ? std::optional(exports) : std::nullopt;
}

// A load that failed is tried again.
const std::optional<HttpExports>& Http() {
  static std::optional<HttpExports> exports;
  if (!exports) exports = BindExports();
  return exports;
}

}  // namespace

void StartHttpLibrary() {
  if (Http()) Http()->startup();
}

int HttpResponse::GetCode() const { return Http()->get_code(request_); }

std::optional<std::string> HttpResponse::GetHeader(const char* name) const {
  const char* value = Http()->get_header(request_, name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string_view HttpResponse::GetBody() const {
  return {Http()->get_body(request_), Http()->get_body_length(request_)};
}

bool HttpResponse::IsOk() const { return GetCode() == kHttpOk && Http()->is_success(request_); }

bool HttpTransfer::Get(std::u16string_view url, const char* headers, Completion completion) {
  Cancel();
  if (!Http()) return false;
  is_download_ = false;
  completion_ = std::move(completion);
  request_ = Http()->get(WideToUtf8(url).c_str(), headers, OnDone, this, 0);
  return request_ != nullptr;
}

bool HttpTransfer::Download(std::u16string_view url, std::u16string_view path,
                            Completion completion, Progress progress) {
  Cancel();
  if (!Http()) return false;
  is_download_ = true;
  completion_ = std::move(completion);
  progress_ = std::move(progress);
  request_ = Http()->download(WideToUtf8(url).c_str(), 0, WideToUtf8(path).c_str(), OnDone, this,
                              progress_ ? OnProgress : nullptr);
  return request_ != nullptr;
}

void HttpTransfer::Cancel() {
  if (platform::HttpRequest* request = std::exchange(request_, nullptr)) {
    (is_download_ ? Http()->cancel_download : Http()->cancel)(request);
  }
}

void HttpTransfer::OnDone(platform::HttpRequest* request, void* context) {
  auto& transfer = *static_cast<HttpTransfer*>(context);
  transfer.request_ = nullptr;
  std::exchange(transfer.completion_, nullptr)(HttpResponse(request));
  Http()->free(request);
}

void HttpTransfer::OnProgress(void* context, double received, double total) {
  static_cast<HttpTransfer*>(context)->progress_(received, total);
}

}  // namespace velmo
