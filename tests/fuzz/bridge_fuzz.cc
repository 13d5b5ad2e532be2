// Feeds the runtime's side of the page bridge what a compromised web process could send: raw bytes
// for the frame reader, or frames built from the input for the JSON reader and the page's bridge,
// which answers them as it answers a real page: documents, the external object, calls with their
// arguments, releases, script errors.

#include <glib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/counted_dispatch.h"
#include "platform/base/log.h"
#include "platform/page/bridge_connection.h"
#include "platform/page/page_bridge.h"
#include "platform/page/protocol/bridge_protocol.h"
#include "platform/page/web_process_group.h"

namespace velmo::platform {

// The hook lives with the engine's web context, which is not built here.
void CallExternalAccessHook(const CallingDocument& caller) {
  volatile size_t seen = caller.url.size() + caller.origin.size() + caller.top_origin.size();
  (void)seen;
}

// The log is formatted, so that its arguments are checked, and dropped: the fuzzer sends millions
// of frames.
void LogPrint(LogLevel, LogTag, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  g_free(g_strdup_vprintf(format, arguments));
  va_end(arguments);
}

}  // namespace velmo::platform

namespace {

using namespace velmo::platform;
namespace protocol = velmo::page_protocol;

constexpr uint64_t kPage = 7;

// A runtime object with a child and a method that hands back its first argument, so that page
// objects and nested values travel both ways.
class EchoObject final : public CountedDispatch {
 public:
  static RefPtr<Dispatch> Make(int depth) { return RefPtr<Dispatch>(new EchoObject(depth)); }

  HResult GetTypeInfo(TypeInfo& info) override {
    info = {.members = {{u"echo", kEcho, true}, {u"child", kChild, false}}};
    return kOk;
  }
  HResult GetIDsOfNames(std::span<const std::u16string_view>, std::span<DispId>) override {
    return kNotImplemented;
  }
  HResult Invoke(DispId id, InvokeKind, Arguments arguments, Variant* result) override {
    if (id == kEcho && result && !arguments.empty()) *result = arguments[0];
    if (id == kChild && result && child_) *result = child_;
    return id == kEcho || id == kChild ? kOk : kMemberNotFound;
  }

 private:
  static constexpr DispId kEcho = 4096;
  static constexpr DispId kChild = 4097;

  explicit EchoObject(int depth) : child_(depth > 0 ? Make(depth - 1) : nullptr) {}

  RefPtr<Dispatch> child_;
};

class QuietDelegate final : public PageBridge::Delegate {
 public:
  std::u16string GetShownUrl() const override { return u"http://app.localhost/"; }
  void OnFrameDocumentCreated(const std::u16string&) override {}
  void OnAppFrameLoaded(const std::u16string&) override {}
  void OnPageScriptError(const ScriptError&) override {}
  void OnPageCloseRequested() override {}
  void OnPageGeometryRequested(int, int, int) override {}
};

// Frames from the input: each is [type, document, flags, url length, body length (2 bytes), url,
// body], all of it for the one page, so that the fuzzer spends its time on the bodies.
std::string MakeFrames(const uint8_t* data, size_t size) {
  std::string frames;
  size_t at = 0;
  constexpr size_t kRecordHead = 6;
  while (at + kRecordHead <= size) {
    protocol::Header header{};
    header.type = data[at];
    header.document = data[at + 1] % 4;
    header.flags = data[at + 2];
    header.id = static_cast<uint32_t>(at);
    header.page = kPage;
    header.extra = data[at + 1];
    const size_t url_length = data[at + 3];
    const size_t body_length = data[at + 4] | (size_t{data[at + 5]} << 8);
    at += kRecordHead;
    const size_t url = std::min(url_length, size - at);
    const size_t body = std::min(body_length, size - at - url);
    frames += protocol::EncodeFrame(
        header, std::string_view(reinterpret_cast<const char*>(data + at), url),
        std::string_view(reinterpret_cast<const char*>(data + at + url), body));
    at += url + body;
  }
  return frames;
}

// Writes the bytes while the runtime's side reads them, then hangs up and lets it read to the end.
void Pump(int peer, std::string_view bytes, const BridgeConnection& connection) {
  char drain[4096];
  if (bytes.empty()) shutdown(peer, SHUT_WR);
  while (!connection.closed()) {
    if (!bytes.empty()) {
      const ssize_t sent = send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) bytes.remove_prefix(static_cast<size_t>(sent));
      if (bytes.empty()) shutdown(peer, SHUT_WR);
    }
    while (recv(peer, drain, sizeof drain, MSG_DONTWAIT) > 0) {
    }
    g_main_context_iteration(nullptr, bytes.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  static uint64_t serial = 1;
  const auto group = std::make_shared<WebProcessGroup>();
  QuietDelegate delegate;
  auto bridge = std::make_unique<PageBridge>(kPage, group, u"", delegate);
  bridge->SetExternal(EchoObject::Make(3));
  auto connection = std::make_shared<BridgeConnection>(
      ends[0], serial++,
      [&](BridgeConnection& from, protocol::Frame& frame) { return bridge->Receive(from, frame); },
      [](BridgeConnection&) {});
  // As the server binds a connection once it has shown its process's token.
  connection->Bind(group);

  const bool raw = data[0] & 1;
  const std::string bytes = raw ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                : MakeFrames(data + 1, size - 1);
  Pump(ends[1], bytes, *connection);
  // The connection goes first, so that the bridge has no page left to flush.
  connection.reset();
  bridge.reset();
  close(ends[1]);
  return 0;
}
