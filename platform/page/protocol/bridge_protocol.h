#pragma once

// The messages between the runtime and the web-process extension, for both sides. Each message is
// one frame: a fixed header, the calling document's URL (from the page only) and a body of UTF-8
// text. Bodies hold JSON in which lone surrogates are written as \u escapes, so that every UTF-16
// unit of a script's strings survives. Neither side trusts what the other sends: every length is
// bounded, and objects are named by ids that the receiver looks up.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::page_protocol {

enum MessageType : uint8_t {
  // From the page. A document tells of itself as soon as it exists, and hears what it is to have;
  // it tells when it has been parsed and loaded; script errors arrive as they happen. Only the
  // document's creation, kGetExternal and kInvoke want replies.
  kHello = 1,        // body: the token that the runtime gave the process; first, and once.
  kDocumentCreated,  // body: [top, child_of_top, top_frame_count, origin]; frame id in `extra`.
                     // reply: [window_function or null]
  kDocumentState,    // body: [state, top, child_of_top, top_frame_count]
  kDocumentGone,
  kScriptError,        // body: [message, url, line, column]
  kCloseRequested,     // The top document's window.close(), which closes nothing by itself.
  kGeometryRequested,  // body: [GeometryRequest, x, y], from window.moveTo and its kin.
  kGetExternal,        // reply: the external object's description, or null.
  kInvoke,             // body: [object, member, kind, [argument...], [[object, grants]...]]

  // From the runtime. Invoking, flushing and asking for the title want replies; the rest are
  // deliveries.
  kInvokePage = 32,  // body: [object, name or null, kind, [argument...]]
  kReleasePage,      // body: [[object, grants]...]
  kEvaluate,         // body: the script text itself.
  kReloadFrame,
  kFlush,
  kGetTitle,  // reply: [0, the document's title]

  kReply = 64,  // body: [0, value] or [code, message]; `id` is that of the request.
};

enum GeometryRequest : int { kMoveTo = 1, kMoveBy, kResizeTo, kResizeBy };

enum DocumentStateValue : int { kStateParsed = 1, kStateLoaded = 2 };

// How a member is used, in kInvoke and kInvokePage. kKindKeys asks a page object for its own
// enumerable names: the value is [is_array, [[name, is_function]...]].
enum InvokeKindValue : int { kKindMethod = 0, kKindGet = 1, kKindPut = 2, kKindKeys = 3 };

inline constexpr uint8_t kFlagWantsReply = 1;
// On a request of the runtime's made while it serves a call of the page: the request is part of
// that call, which waits on it, so it runs at once and what was delivered before still waits.
inline constexpr uint8_t kFlagNested = 2;

inline constexpr uint32_t kMaxBodyBytes = 16u << 20;
inline constexpr uint32_t kMaxUrlBytes = 8u << 10;
// Nesting of values in one body, and of calls while a call waits.
inline constexpr int kMaxValueDepth = 32;
inline constexpr int kMaxCallDepth = 64;

struct Header {
  uint32_t body_length;
  uint32_t url_length;
  uint32_t id;        // Of a request, or, in a reply, of the request answered.
  uint32_t document;  // The extension's number for one document.
  uint64_t page;      // The engine's page id.
  uint64_t extra;
  uint8_t type;
  uint8_t flags;
  uint8_t unused[6];
};
static_assert(sizeof(Header) == 40);

struct Frame {
  Header header{};
  std::string url;
  std::string body;
};

inline std::string EncodeFrame(const Header& header, std::string_view url, std::string_view body) {
  Header copy = header;
  copy.url_length = static_cast<uint32_t>(url.size());
  copy.body_length = static_cast<uint32_t>(body.size());
  std::string bytes(sizeof copy, '\0');
  std::memcpy(bytes.data(), &copy, sizeof copy);
  bytes.append(url);
  bytes.append(body);
  return bytes;
}

enum class TakeResult { kFrame, kIncomplete, kBad };

// Takes the first whole frame off the front of what has been read.
inline TakeResult TakeFrame(std::string& buffer, Frame& frame) {
  if (buffer.size() < sizeof(Header)) return TakeResult::kIncomplete;
  Header header;
  std::memcpy(&header, buffer.data(), sizeof header);
  if (header.body_length > kMaxBodyBytes || header.url_length > kMaxUrlBytes) {
    return TakeResult::kBad;
  }
  const size_t total = sizeof header + header.url_length + header.body_length;
  if (buffer.size() < total) return TakeResult::kIncomplete;
  frame.header = header;
  frame.url.assign(buffer, sizeof header, header.url_length);
  frame.body.assign(buffer, sizeof header + header.url_length, header.body_length);
  buffer.erase(0, total);
  return TakeResult::kFrame;
}

// The calls of one side that wait for their replies, innermost last. The other side answers in the
// order it was asked, which need not be this side's nesting (after it gave up on a question of its
// own, it answers an outer call first): an outer call's reply that comes while an inner call waits
// is kept for it.
class WaitingCalls {
 public:
  int depth() const { return static_cast<int>(ids_.size()); }
  void Begin(uint32_t id) { ids_.push_back(id); }
  // The innermost call has its reply, or has given up.
  void End(uint32_t id) {
    ids_.pop_back();
    kept_.erase(id);
  }
  // A reply that is not the innermost call's: kept when a call further out waits for it, and else
  // the answer to a call that gave up waiting.
  void Keep(Frame& reply) {
    if (std::ranges::find(ids_, reply.header.id) != ids_.end()) {
      kept_[reply.header.id] = std::move(reply.body);
    }
  }
  std::optional<std::string> TakeKept(uint32_t id) {
    const auto kept = kept_.find(id);
    if (kept == kept_.end()) return std::nullopt;
    std::string body = std::move(kept->second);
    kept_.erase(kept);
    return body;
  }
  void ForgetKept() { kept_.clear(); }

 private:
  std::vector<uint32_t> ids_;
  std::map<uint32_t, std::string> kept_;
};

}  // namespace velmo::page_protocol
