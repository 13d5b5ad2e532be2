#pragma once

#include <libsoup/soup.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/glib_ptr.h"
#include "platform/http/http_exports.h"
#include "platform/http/partial_file.h"

namespace velmo::platform {

// The one session of the process, made on first use.
SoupSession* GetHttpSession();

// What one transfer may take. Past either bound it fails as a body that was cut off does, and a
// download leaves no file. Beside them a server may keep silent for at most 20 seconds.
struct TransferLimits {
  uint64_t max_body_bytes = 0;
  std::chrono::milliseconds max_duration{0};
};

// A page body or an answer, kept in memory. The runtime's answers are a few kilobytes of JSON, and
// a page body in memory far larger is no answer; a minute is ten times what a slow link needs.
inline constexpr TransferLimits kPageBodyLimits{16 << 20, std::chrono::seconds(60)};
// A picture written to disk: as much as the picture reader takes of one file, and five minutes,
// which a 64 MiB file needs at under 2 Mbit/s and a wallpaper of a few megabytes at far less.
inline constexpr TransferLimits kPictureDownloadLimits{64 << 20, std::chrono::minutes(5)};

// One GET with its redirects. It is its user's from Start until Release, and outlives that until
// the step that libsoup is busy with has come back.
struct HttpRequest {
 public:
  struct Options {
    std::string headers;
    std::string native_path;  // Empty to keep the body in memory.
    HttpCompletion completion = nullptr;
    HttpProgress progress = nullptr;
    void* context = nullptr;
    TransferLimits limits = kPageBodyLimits;
  };

  // Null for what is no http or https URL.
  static HttpRequest* Start(const char* url, Options options);

  // Ends the transfer if it is running. No callback follows.
  void Release();

  // 0 unless a whole response came.
  int code() const { return code_; }
  const char* GetHeader(const char* name) const;
  const std::string& body() const { return body_; }

 private:
  using Uri = Owned<GUri, g_uri_unref>;

  HttpRequest(Uri uri, Options options);
  ~HttpRequest();

  // Makes a member function the callback of a step.
  template <void (HttpRequest::*Handler)(GAsyncResult*)>
  static void Resume(GObject* source, GAsyncResult* result, void* data);

  void Send(GUri* uri);
  void OnResponse(GAsyncResult* result);
  const char* CheckStatedLength() const;
  static gboolean OnTimeUp(void* data);
  void FollowRedirect(const char* location);
  void Read();
  void OnRead(GAsyncResult* result);
  bool Store(std::string_view bytes);
  void ReportProgress();
  void Succeed();
  void Fail(const char* reason);
  void Complete();
  void DropStream();

  SoupMessageHeaders* response_headers() const;

  const Uri first_uri_;
  const Options options_;
  const GObjectPtr<GCancellable> cancellable_{g_cancellable_new()};
  GObjectPtr<SoupMessage> message_;
  GObjectPtr<GInputStream> stream_;
  ScopedSource deadline_;
  std::optional<PartialFile> file_;
  std::string body_;
  uint64_t received_ = 0;
  int redirects_ = 0;
  int code_ = 0;
  int steps_ = 0;  // Those with libsoup, and the one whose callback is running.
  bool released_ = false;
  bool timed_out_ = false;
};

}  // namespace velmo::platform
