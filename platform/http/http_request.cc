#include "platform/http/http_request.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/log.h"

namespace velmo::platform {
namespace {

// How long a server may keep silent. A slow transfer goes on for as long as bytes come.
constexpr unsigned kSilenceSeconds = 20;
constexpr int kMaxRedirects = 10;
constexpr int kMaxConnectionsPerHost = 6;
constexpr size_t kChunkSize = 64 << 10;
constexpr char kCannotWrite[] = "the file cannot be written";
constexpr char kTooLarge[] = "the body is too large";

bool IsDecimal(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == text.npos;
}

// The values of every Content-Length header, each of which may be a list.
std::vector<std::string> GetStatedLengths(SoupMessageHeaders* headers) {
  std::vector<std::string> lengths;
  soup_message_headers_foreach(
      headers,
      +[](const char* name, const char* value, void* data) {
        if (g_ascii_strcasecmp(name, "Content-Length") != 0) return;
        GStrv items = g_strsplit(value, ",", -1);
        for (GStrv item = items; *item; ++item) {
          static_cast<std::vector<std::string>*>(data)->push_back(g_strstrip(*item));
        }
        g_strfreev(items);
      },
      &lengths);
  return lengths;
}

bool IsWebUri(GUri* uri) {
  if (!uri) return false;
  const std::string_view scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  return (scheme == "http" || scheme == "https") && host && *host;
}

bool IsSameOrigin(GUri* a, GUri* b) {
  return std::strcmp(g_uri_get_scheme(a), g_uri_get_scheme(b)) == 0 &&
         g_ascii_strcasecmp(g_uri_get_host(a), g_uri_get_host(b)) == 0 &&
         g_uri_get_port(a) == g_uri_get_port(b);
}

void AddHeaders(const std::string& lines, SoupMessageHeaders* headers) {
  // The parser skips the first line, which it takes for that of the request.
  const std::string block = "\r\n" + lines + "\r\n";
  soup_headers_parse(block.data(), static_cast<int>(block.size()), headers);
}

SoupSession* CreateSession() {
  SoupSession* session =
      soup_session_new_with_options("timeout", kSilenceSeconds, "max-conns-per-host",
                                    kMaxConnectionsPerHost, "user-agent", "Velmo", nullptr);
  // Without compression the bytes received are those that the stated length counts.
  soup_session_remove_feature_by_type(session, SOUP_TYPE_CONTENT_DECODER);
  return session;
}

}  // namespace

SoupSession* GetHttpSession() {
  static SoupSession* const session = CreateSession();
  return session;
}

HttpRequest* HttpRequest::Start(const char* url, Options options) {
  Uri uri(url ? g_uri_parse(url, GUriFlags(SOUP_HTTP_URI_FLAGS), nullptr) : nullptr);
  if (!IsWebUri(uri.get()) || !options.completion) return nullptr;
  return new HttpRequest(std::move(uri), std::move(options));
}

HttpRequest::HttpRequest(Uri uri, Options options)
    : first_uri_(std::move(uri)),
      options_(std::move(options)),
      deadline_(g_timeout_source_new(static_cast<unsigned>(options_.limits.max_duration.count())),
                &HttpRequest::OnTimeUp, this) {
  Send(first_uri_.get());
}

// The deadline is the request's own and goes with it, so the callback never outlives it.
gboolean HttpRequest::OnTimeUp(void* data) {
  auto* self = static_cast<HttpRequest*>(data);
  self->timed_out_ = true;
  // The step under way then comes back cancelled, and fails the transfer.
  g_cancellable_cancel(self->cancellable_.get());
  return G_SOURCE_REMOVE;
}

HttpRequest::~HttpRequest() { DropStream(); }

void HttpRequest::Release() {
  released_ = true;
  file_.reset();
  if (steps_ == 0) {
    delete this;
  } else {
    g_cancellable_cancel(Retain(cancellable_.get()).get());
  }
}

const char* HttpRequest::GetHeader(const char* name) const {
  return soup_message_headers_get_one(response_headers(), name);
}

template <void (HttpRequest::*Handler)(GAsyncResult*)>
void HttpRequest::Resume(GObject*, GAsyncResult* result, void* data) {
  auto* self = static_cast<HttpRequest*>(data);
  if (!self->released_) (self->*Handler)(result);
  if (--self->steps_ == 0 && self->released_) delete self;
}

void HttpRequest::Send(GUri* uri) {
  message_.reset(soup_message_new_from_uri(SOUP_METHOD_GET, uri));
  // libsoup would follow a redirect to any scheme, and take the credentials along.
  soup_message_add_flags(message_.get(), SOUP_MESSAGE_NO_REDIRECT);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message_.get());
  AddHeaders(options_.headers, headers);
  if (!IsSameOrigin(uri, first_uri_.get())) {
    for (const char* name : {"Authorization", "Cookie", "Host"}) {
      soup_message_headers_remove(headers, name);
    }
  }
  ++steps_;
  soup_session_send_async(GetHttpSession(), message_.get(), G_PRIORITY_DEFAULT, cancellable_.get(),
                          Resume<&HttpRequest::OnResponse>, this);
}

void HttpRequest::OnResponse(GAsyncResult* result) {
  GErrorHolder error;
  stream_.reset(soup_session_send_finish(GetHttpSession(), result, error.out()));
  if (!stream_) return Fail(timed_out_ ? "it took too long" : error.message());

  if (const char* fault = CheckStatedLength()) return Fail(fault);
  const SoupStatus status = soup_message_get_status(message_.get());
  if (const char* location = GetHeader("Location");
      location && SOUP_STATUS_IS_REDIRECTION(status)) {
    return FollowRedirect(location);
  }
  if (status == SOUP_STATUS_OK && !options_.native_path.empty()) {
    file_.emplace(options_.native_path);
  }
  Read();
}

// A length that is stated twice, differently, or that is no number, leaves the body's end in doubt:
// any reading of it may cut the body or take the next response for it.
const char* HttpRequest::CheckStatedLength() const {
  const std::vector<std::string> lengths = GetStatedLengths(response_headers());
  for (const std::string& length : lengths) {
    if (!IsDecimal(length) || length != lengths.front()) {
      return "the response states its length in conflicting ways";
    }
  }
  if (lengths.empty()) return nullptr;
  const uint64_t stated = g_ascii_strtoull(lengths.front().c_str(), nullptr, 10);
  return stated > options_.limits.max_body_bytes ? kTooLarge : nullptr;
}

void HttpRequest::FollowRedirect(const char* location) {
  if (++redirects_ > kMaxRedirects) return Fail("too many redirects");
  const Uri target(g_uri_parse_relative(soup_message_get_uri(message_.get()), location,
                                        GUriFlags(SOUP_HTTP_URI_FLAGS), nullptr));
  if (!IsWebUri(target.get())) return Fail("redirected away from http and https");
  DropStream();
  Send(target.get());
}

void HttpRequest::Read() {
  ++steps_;
  g_input_stream_read_bytes_async(stream_.get(), kChunkSize, G_PRIORITY_DEFAULT, cancellable_.get(),
                                  Resume<&HttpRequest::OnRead>, this);
}

void HttpRequest::OnRead(GAsyncResult* result) {
  GErrorHolder error;
  const Owned<GBytes, g_bytes_unref> chunk(
      g_input_stream_read_bytes_finish(stream_.get(), result, error.out()));
  if (!chunk) return Fail(timed_out_ ? "it took too long" : error.message());

  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk.get(), &size));
  if (size == 0) return Succeed();
  if (received_ + size > options_.limits.max_body_bytes) return Fail(kTooLarge);
  if (!Store({bytes, size})) return Fail(kCannotWrite);
  ReportProgress();
  if (!released_) Read();
}

bool HttpRequest::Store(std::string_view bytes) {
  received_ += bytes.size();
  if (file_) return file_->Append(bytes);
  body_ += bytes;
  return true;
}

void HttpRequest::ReportProgress() {
  if (!file_ || !options_.progress) return;
  const goffset total = soup_message_headers_get_content_length(response_headers());
  options_.progress(options_.context, static_cast<double>(received_), static_cast<double>(total));
}

void HttpRequest::Succeed() {
  if (file_ && !file_->Commit()) return Fail(kCannotWrite);
  code_ = soup_message_get_status(message_.get());
  Complete();
}

void HttpRequest::Fail(const char* reason) {
  // The rest of the URL may hold a key.
  LogPrint(LogLevel::kWarning, "Http", "A request to %s failed: %s",
           g_uri_get_host(soup_message_get_uri(message_.get())), reason);
  body_.clear();
  Complete();
}

void HttpRequest::Complete() {
  deadline_ = {};
  file_.reset();
  DropStream();
  options_.completion(this, options_.context);
}

// A stream that is simply let go first waits for the rest of its body, and blocks the thread.
void HttpRequest::DropStream() {
  if (!stream_) return;
  const GObjectPtr<GCancellable> at_once(g_cancellable_new());
  g_cancellable_cancel(at_once.get());
  g_input_stream_close(std::exchange(stream_, nullptr).get(), at_once.get(), nullptr);
}

SoupMessageHeaders* HttpRequest::response_headers() const {
  return soup_message_get_response_headers(message_.get());
}

}  // namespace velmo::platform
