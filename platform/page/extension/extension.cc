// The side of the bridge that lives in the web process. It gives every document the script of
// bridge.js, carries that script's messages to the runtime over the socket, and carries the
// runtime's requests to the document they name. A call blocks the page until its answer arrives;
// whatever the runtime asks meanwhile is served at once, and deliveries wait for the main loop.

#include <errno.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/page/protocol/bridge_protocol.h"

// bridge.js, embedded at build time.
extern "C" const char kBridgeScript[];

namespace velmo::page_extension {
namespace {

namespace protocol = velmo::page_protocol;

struct Document {
  uint64_t page = 0;
  uint64_t frame_id = 0;
  GWeakRef frame;
  JSCContext* context = nullptr;
  JSCValue* serve = nullptr;
};

struct Connection {
  int fd = -1;
  std::string input;
  std::deque<protocol::Frame> deliveries;
  uint32_t next_request = 1;
  protocol::WaitingCalls calls;
  bool delivery_scheduled = false;
};

Connection connection;
std::unordered_map<uint32_t, Document> documents;
std::unordered_map<uint64_t, uint32_t> document_of_frame;
uint32_t next_document = 1;

void ForgetDocument(uint32_t id) {
  const auto found = documents.find(id);
  if (found == documents.end()) return;
  Document& document = found->second;
  g_weak_ref_clear(&document.frame);
  g_clear_object(&document.serve);
  g_clear_object(&document.context);
  document_of_frame.erase(document.frame_id);
  documents.erase(found);
}

void Disconnect() {
  if (connection.fd < 0) return;
  close(connection.fd);
  connection.fd = -1;
  connection.input.clear();
  connection.deliveries.clear();
  connection.calls.ForgetKept();
}

bool WriteAll(std::string_view bytes) {
  while (!bytes.empty() && connection.fd >= 0) {
    const ssize_t written = send(connection.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
    } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd wait{connection.fd, POLLOUT, 0};
      poll(&wait, 1, -1);
    } else {
      Disconnect();
    }
  }
  return connection.fd >= 0;
}

bool SendFrame(uint8_t type, uint8_t flags, uint32_t id, uint32_t document, uint64_t page,
               std::string_view url, std::string_view body, uint64_t extra = 0) {
  protocol::Header header{};
  header.type = type;
  header.flags = flags;
  header.id = id;
  header.document = document;
  header.page = page;
  header.extra = extra;
  if (url.size() > protocol::kMaxUrlBytes) url = url.substr(0, protocol::kMaxUrlBytes);
  if (body.size() > protocol::kMaxBodyBytes) return false;
  return WriteAll(protocol::EncodeFrame(header, url, body));
}

// Reads what has arrived; with `block`, waits until something has.
bool ReadSome(bool block) {
  char chunk[64 * 1024];
  while (connection.fd >= 0) {
    const ssize_t got = recv(connection.fd, chunk, sizeof chunk, 0);
    if (got > 0) {
      connection.input.append(chunk, static_cast<size_t>(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) {
      if (!block) return false;
      pollfd wait{connection.fd, POLLIN, 0};
      poll(&wait, 1, -1);
      continue;
    }
    Disconnect();
  }
  return false;
}

std::optional<protocol::Frame> NextFrame(bool block) {
  for (;;) {
    protocol::Frame frame;
    switch (protocol::TakeFrame(connection.input, frame)) {
      case protocol::TakeResult::kFrame:
        return frame;
      case protocol::TakeResult::kBad:
        Disconnect();
        return std::nullopt;
      case protocol::TakeResult::kIncomplete:
        if (!ReadSome(block)) return std::nullopt;
    }
  }
}

// Hands a request to its document's script and gives the script's reply, if any.
std::optional<std::string> Serve(const protocol::Frame& request) {
  const auto found = documents.find(request.header.document);
  if (found == documents.end()) return std::nullopt;
  GObject* serve = G_OBJECT(found->second.serve);
  JSCContext* context = found->second.context;
  g_object_ref(serve);
  JSCValue* reply = jsc_value_function_call(JSC_VALUE(serve), G_TYPE_INT, int{request.header.type},
                                            G_TYPE_STRING, request.body.c_str(), G_TYPE_NONE);
  g_object_unref(serve);
  std::optional<std::string> text;
  if (reply && jsc_value_is_string(reply)) {
    char* chars = jsc_value_to_string(reply);
    text = chars;
    g_free(chars);
  }
  g_clear_object(&reply);
  if (context) jsc_context_clear_exception(context);
  return text;
}

void RunQueuedDeliveries();

void Answer(const protocol::Frame& request) {
  // What was delivered before a flush has run when the flush is answered.
  if (request.header.type == protocol::kFlush) RunQueuedDeliveries();
  const std::optional<std::string> reply = Serve(request);
  if (!(request.header.flags & protocol::kFlagWantsReply)) return;
  SendFrame(protocol::kReply, 0, request.header.id, request.header.document, request.header.page,
            {}, reply ? *reply : std::string("[-2147467259,\"The document is gone\"]"));
}

gboolean RunDeliveries(gpointer);

void ScheduleDeliveries() {
  if (connection.delivery_scheduled ||
      (connection.deliveries.empty() && connection.input.empty())) {
    return;
  }
  connection.delivery_scheduled = true;
  // At the priority of the engine's own work: an idle one may wait behind it for good.
  g_idle_add_full(G_PRIORITY_DEFAULT, RunDeliveries, nullptr, nullptr);
}

void RunQueuedDeliveries() {
  while (!connection.deliveries.empty()) {
    protocol::Frame frame = std::move(connection.deliveries.front());
    connection.deliveries.pop_front();
    Answer(frame);
  }
}

void Take(protocol::Frame frame);

// Runs what waited for a call to return: the deliveries that came during it, and the frames that
// were read with its reply, for which no further bytes may ever make the socket readable.
gboolean RunDeliveries(gpointer) {
  connection.delivery_scheduled = false;
  if (connection.calls.depth() > 0) return G_SOURCE_REMOVE;
  RunQueuedDeliveries();
  while (connection.fd >= 0 && connection.calls.depth() == 0) {
    std::optional<protocol::Frame> frame = NextFrame(false);
    if (!frame) break;
    Take(std::move(*frame));
  }
  return G_SOURCE_REMOVE;
}

// A frame that is not the reply awaited. Requests are served at once; deliveries run at once too,
// unless a call of the page is waiting, in which case they wait for it to return. A request that
// is part of that call leaves them waiting: run before it, a delivery's handler would run inside
// the handler of the one before, and its calls would reach the runtime first. Any other request
// comes after them. A flush waits with the deliveries too, unless it is part of the call: the
// handler making the call may be one that was delivered before the flush, and has not run until it
// returns.
void Take(protocol::Frame frame) {
  if (frame.header.type == protocol::kReply) {
    connection.calls.Keep(frame);
    return;
  }
  const bool in_call = connection.calls.depth() > 0;
  const bool nested = frame.header.flags & protocol::kFlagNested;
  const bool flush = frame.header.type == protocol::kFlush && !nested;
  if ((!(frame.header.flags & protocol::kFlagWantsReply) || flush) && in_call) {
    connection.deliveries.push_back(std::move(frame));
    ScheduleDeliveries();
    return;
  }
  if (!in_call || !nested) RunQueuedDeliveries();
  Answer(frame);
}

std::optional<std::string> WaitForReply(uint32_t request) {
  for (;;) {
    if (auto kept = connection.calls.TakeKept(request)) return kept;
    std::optional<protocol::Frame> frame = NextFrame(true);
    if (!frame) return std::nullopt;
    if (frame->header.type == protocol::kReply && frame->header.id == request) {
      return std::move(frame->body);
    }
    Take(std::move(*frame));
  }
}

gboolean OnReadable(gint, GIOCondition, gpointer) {
  while (connection.fd >= 0) {
    std::optional<protocol::Frame> frame = NextFrame(false);
    if (!frame) break;
    Take(std::move(*frame));
  }
  return connection.fd >= 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

bool IsPageMessage(int kind) {
  switch (kind) {
    case protocol::kDocumentCreated:
    case protocol::kDocumentState:
    case protocol::kScriptError:
    case protocol::kCloseRequested:
    case protocol::kGeometryRequested:
    case protocol::kGetExternal:
    case protocol::kInvoke:
      return true;
    default:
      return false;
  }
}

// The script's `send`. Only the calls want answers; the rest are notices.
JSCValue* OnSend(int kind, const char* body, gpointer data) {
  JSCContext* context = jsc_context_get_current();
  const uint32_t id = GPOINTER_TO_UINT(data);
  const auto found = documents.find(id);
  if (found == documents.end() || !IsPageMessage(kind) || connection.fd < 0) {
    return jsc_value_new_null(context);
  }
  const uint64_t page = found->second.page;
  const uint64_t frame_id = found->second.frame_id;
  std::string url;
  if (auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&found->second.frame))) {
    if (const char* uri = webkit_frame_get_uri(frame)) url = uri;
    g_object_unref(frame);
  }
  const bool call = kind == protocol::kGetExternal || kind == protocol::kInvoke ||
                    kind == protocol::kDocumentCreated;
  const std::string_view text = body ? body : "";
  if (!call) {
    SendFrame(kind, 0, 0, id, page, url, text, frame_id);
    return jsc_value_new_null(context);
  }
  if (connection.calls.depth() >= protocol::kMaxCallDepth) return jsc_value_new_null(context);
  const uint32_t request = connection.next_request++;
  if (!SendFrame(kind, protocol::kFlagWantsReply, request, id, page, url, text, frame_id)) {
    return jsc_value_new_null(context);
  }
  connection.calls.Begin(request);
  std::optional<std::string> reply = WaitForReply(request);
  connection.calls.End(request);
  ScheduleDeliveries();
  return reply ? jsc_value_new_string(context, reply->c_str()) : jsc_value_new_null(context);
}

JSCValue* MakeKinds(JSCContext* context) {
  JSCValue* kinds = jsc_value_new_object(context, nullptr, nullptr);
  const std::pair<const char*, int> names[] = {
      {"documentCreated", protocol::kDocumentCreated},
      {"documentState", protocol::kDocumentState},
      {"scriptError", protocol::kScriptError},
      {"closeRequested", protocol::kCloseRequested},
      {"geometryRequested", protocol::kGeometryRequested},
      {"moveTo", protocol::kMoveTo},
      {"moveBy", protocol::kMoveBy},
      {"resizeTo", protocol::kResizeTo},
      {"resizeBy", protocol::kResizeBy},
      {"getExternal", protocol::kGetExternal},
      {"invoke", protocol::kInvoke},
      {"invokePage", protocol::kInvokePage},
      {"releasePage", protocol::kReleasePage},
      {"evaluate", protocol::kEvaluate},
      {"reloadFrame", protocol::kReloadFrame},
      {"flush", protocol::kFlush},
      {"getTitle", protocol::kGetTitle},
      {"parsed", protocol::kStateParsed},
      {"loaded", protocol::kStateLoaded},
      {"method", protocol::kKindMethod},
      {"get", protocol::kKindGet},
      {"put", protocol::kKindPut},
      {"keys", protocol::kKindKeys},
  };
  for (const auto& [name, value] : names) {
    JSCValue* number = jsc_value_new_number(context, value);
    jsc_value_object_set_property(kinds, name, number);
    g_object_unref(number);
  }
  return kinds;
}

void ForgetDocumentOfFrame(uint64_t frame_id) {
  const auto found = document_of_frame.find(frame_id);
  if (found == document_of_frame.end()) return;
  const uint32_t id = found->second;
  const uint64_t page = documents[id].page;
  ForgetDocument(id);
  SendFrame(protocol::kDocumentGone, 0, 0, id, page, {}, {}, frame_id);
}

// A frame that goes takes its document with it.
void OnFrameGone(gpointer frame_id, GObject*) { ForgetDocumentOfFrame(GPOINTER_TO_SIZE(frame_id)); }

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                           gpointer) {
  const uint64_t frame_id = webkit_frame_get_id(frame);
  if (document_of_frame.contains(frame_id)) {
    ForgetDocumentOfFrame(frame_id);
  } else {
    g_object_weak_ref(G_OBJECT(frame), OnFrameGone, GSIZE_TO_POINTER(frame_id));
  }

  const uint32_t id = next_document++;
  Document& document = documents[id];
  document.page = webkit_web_page_get_id(page);
  document.frame_id = frame_id;
  g_weak_ref_init(&document.frame, frame);
  document.context = webkit_frame_get_js_context_for_script_world(frame, world);
  document_of_frame[frame_id] = id;

  JSCContext* context = document.context;
  JSCValue* install =
      jsc_context_evaluate_with_source_uri(context, kBridgeScript, -1, "velmo:bridge.js", 1);
  JSCValue* send =
      jsc_value_new_function(context, nullptr, G_CALLBACK(OnSend), GUINT_TO_POINTER(id), nullptr,
                             JSC_TYPE_VALUE, 2, G_TYPE_INT, G_TYPE_STRING);
  JSCValue* kinds = MakeKinds(context);
  JSCValue* serve =
      jsc_value_function_call(install, JSC_TYPE_VALUE, send, JSC_TYPE_VALUE, kinds, G_TYPE_NONE);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    g_warning("The bridge could not be installed: %s", jsc_exception_get_message(exception));
    jsc_context_clear_exception(context);
  }
  g_object_unref(kinds);
  g_object_unref(send);
  g_object_unref(install);
  // The document may have gone while its installation told the runtime of it.
  if (const auto found = documents.find(id);
      found != documents.end() && serve && jsc_value_is_function(serve)) {
    found->second.serve = serve;
  } else {
    g_clear_object(&serve);
  }
}

// The token is the process's proof that the runtime started it: the runtime answers nothing else.
bool Connect(const char* path, const char* token) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  g_strlcpy(address.sun_path, path, sizeof address.sun_path);
  // Connecting a local socket does not wait for the listener to accept.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return false;
  }
  connection.fd = fd;
  g_unix_fd_add(fd, G_IO_IN, OnReadable, nullptr);
  return SendFrame(protocol::kHello, 0, 0, 0, 0, {}, token);
}

}  // namespace
}  // namespace velmo::page_extension

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension*, const GVariant* data) {
  using namespace velmo::page_extension;
  const char* path = nullptr;
  const char* token = nullptr;
  auto* given = const_cast<GVariant*>(data);
  if (given && g_variant_is_of_type(given, G_VARIANT_TYPE("(ss)"))) {
    g_variant_get(given, "(&s&s)", &path, &token);
  }
  if (!path || !token || !Connect(path, token)) {
    g_warning("The page bridge could not reach the runtime");
    return;
  }
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(OnWindowObjectCleared), nullptr);
}
