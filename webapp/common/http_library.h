#pragma once

// The platform's HTTP library, loaded from the program folder on first use. While the library or an
// export is missing, nothing starts.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/http_exports.h"

namespace velmo {

void StartHttpLibrary();

// A finished transfer, for the length of its completion.
class HttpResponse {
 public:
  explicit HttpResponse(platform::HttpRequest* request) : request_(request) {}

  // 0 unless a whole response came.
  int GetCode() const;
  std::optional<std::string> GetHeader(const char* name) const;
  std::string_view GetBody() const;
  // Status 200, and the body is whole.
  bool IsOk() const;

 private:
  platform::HttpRequest* request_;
};

// One GET or download at a time. Starting another, cancelling or destroying it ends the running
// one, which then makes no further call. A completion may do any of the three.
class HttpTransfer {
 public:
  using Completion = std::function<void(const HttpResponse& response)>;
  using Progress = std::function<void(double received, double total)>;

  HttpTransfer() = default;
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer() { Cancel(); }

  // False when it did not start; the completion is then never called. A body beyond the bound of
  // its kind, or one that takes too long, ends the transfer as a failure (see http_exports.h).
  bool Get(std::u16string_view url, const char* headers, Completion completion);
  bool Download(std::u16string_view url, std::u16string_view path, Completion completion,
                Progress progress = nullptr);

  void Cancel();

  // Null unless a transfer is running.
  platform::HttpRequest* request() const { return request_; }

 private:
  static void OnDone(platform::HttpRequest* request, void* context);
  static void OnProgress(void* context, double received, double total);

  platform::HttpRequest* request_ = nullptr;
  bool is_download_ = false;
  Completion completion_;
  Progress progress_;
};

}  // namespace velmo
