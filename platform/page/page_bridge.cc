/*
 * Keeps the runtime's record of one page's documents and answers what they send. Frames reach
 * Receive from the BridgeServer, which dispatches them by type: notices update the record or go to
 * the delegate, while calls give back the reply's body. Requests in the other direction first
 * choose a top document through FindTopDocument and then use its connection. The document map, the
 * frame count and the app frame's parsed flag are shared by all of this, and change as documents
 * are created, replaced or gone. The constructor registers the bridge with the server, and the
 * destructor withdraws it once the page has answered a last flush.
 */
#include "platform/page/page_bridge.h"

#include <utility>

#include "platform/base/text.h"
#include "platform/page/bridge_connection.h"
#include "platform/page/bridge_server.h"
#include "platform/page/wire_json.h"

namespace velmo::platform {
namespace {

namespace protocol = page_protocol;

// A call with 1024 arguments is still taken; one with 1025 is refused in OnInvoke before an
// argument is read.
constexpr size_t kMaxArguments = 1024;

// Gives nullopt both for text that does not parse and for a valid value that is not an array, so
// callers can go straight to the items by position.
std::optional<wire::Json> ParseBody(const protocol::Frame& frame) {
  auto body = wire::ParseJson(frame.body, protocol::kMaxValueDepth);
  if (!body || !body->IsArray()) return std::nullopt;
  return body;
}

// Strict on type: a number 1 or a string "true" counts as false, so a document passes for a top
// one only by a real boolean.
bool IsTrue(const wire::Json& value) {
  return value.type == wire::Json::Type::kBool && value.boolean;
}

// A value without an integer is looked up as -1. A kind other than these three gives nullopt,
// which OnInvoke answers as an invalid argument.
std::optional<InvokeKind> ToInvokeKind(const wire::Json& value) {
  switch (value.AsInteger().value_or(-1)) {
    case protocol::kKindMethod:
      return InvokeKind::kMethod;
    case protocol::kKindGet:
      return InvokeKind::kPropertyGet;
    case protocol::kKindPut:
      return InvokeKind::kPropertyPut;
    default:
      return std::nullopt;
  }
}

// An origin is "scheme://host[:port]" or "null"; anything else that a document tells is as good as
// "null", which matches no other document.
std::u16string ReadOrigin(const wire::Json& value) {
  if (!value.IsString() || value.text.empty() || value.text.size() > protocol::kMaxUrlBytes) {
    return u"null";
  }
  return value.text;
}

}  // namespace

// The server keeps a plain pointer to this bridge until RemovePage, which the destructor calls.
// The delegate has to outlive the bridge, since even the destructor asks it for the shown URL
// while looking for the top document.
PageBridge::PageBridge(uint64_t page, std::weak_ptr<WebProcessGroup> group,
                       std::u16string window_function, Delegate& delegate)
    : page_(page), window_function_(std::move(window_function)), delegate_(delegate) {
  BridgeServer::Get().AddPage(page_, this, std::move(group));
}

PageBridge::~PageBridge() {
  // The page answers a flush only after whatever was delivered before it has run, and may call
  // the runtime meanwhile.
  if (const auto top = FindTopDocument()) {
    if (const auto connection = top->connection.lock()) {
      connection->Call(protocol::kFlush, page_, top->id, {});
    }
  }
  // Comes after the flush, because calls that the page makes meanwhile are routed here through the
  // server's table of pages.
  BridgeServer::Get().RemovePage(page_);
  // Dropped before ForgetDocuments, which would otherwise call the watcher in the middle of
  // destruction.
  app_frame_watch_ = nullptr;
  ForgetDocuments();
}

void PageBridge::ForgetDocuments() {
  // Moved out first, so that a lookup made while the documents die finds none of them.
  auto documents = std::move(documents_);
  documents_.clear();
  for (auto& [key, document] : documents) document->Die();
  top_frame_count_ = 0;
  app_frame_parsed_ = false;
  // Comes last, so that the watcher sees the count and the parsed flag already reset.
  NotifyAppFrameWatch();
}

void PageBridge::NotifyAppFrameWatch() {
  // Moved out first: the watcher may watch again.
  if (auto changed = std::exchange(app_frame_watch_, nullptr)) changed();
}

void PageBridge::OnProcessGone() { ForgetDocuments(); }

std::shared_ptr<BridgeDocument> PageBridge::FindDocument(const BridgeConnection& connection,
                                                         uint32_t id) const {
  // Each web process numbers its documents from 1, so two processes may both have a document 1.
  // The connection's serial tells them apart and keeps a process from naming another's documents.
  const auto found = documents_.find({connection.serial(), id});
  return found == documents_.end() ? nullptr : found->second;
}

// A page may have top documents in two processes for a while, when the engine moves it to a new
// one and the old one has not reported their end yet: the one that shows the view's URL counts,
// else the newest.
std::shared_ptr<BridgeDocument> PageBridge::FindTopDocument() const {
  const std::u16string shown = delegate_.GetShownUrl();
  std::shared_ptr<BridgeDocument> best;
  for (const auto& [key, document] : documents_) {
    if (!document->top || document->connection.expired()) continue;
    const bool shows = document->url == shown;
    const bool best_shows = best && best->url == shown;
    // If document A with serial 3 shows the view's URL and B with serial 5 does not, A is chosen
    // in whichever order they come. If both or neither show it, B wins by its higher serial.
    if (!best || (shows && !best_shows) ||
        (shows == best_shows && document->serial > best->serial)) {
      best = document;
    }
  }
  return best;
}

// False also while the page has no top document. Reports from a process that the page is leaving
// are thereby kept from changing the frame count or the app frame's state.
bool PageBridge::IsFromTopProcess(const BridgeConnection& connection) const {
  const auto top = FindTopDocument();
  return top && top->connection.lock().get() == &connection;
}

std::shared_ptr<BridgeDocument> PageBridge::FindAppFrameDocument() const {
  const auto top = FindTopDocument();
  // There is an app frame only while the top document has exactly one frame; with two, neither is
  // chosen.
  if (!top || top_frame_count_ != 1) return nullptr;
  const auto connection = top->connection.lock();
  for (const auto& [key, document] : documents_) {
    // The connection must match too, since a child frame of the former process may still be on
    // record.
    if (document->child_of_top && document->connection.lock() == connection) return document;
  }
  return nullptr;
}

void PageBridge::ForgetDocumentsOf(const BridgeConnection& connection) {
  for (auto it = documents_.begin(); it != documents_.end();) {
    const auto owner = it->second->connection.lock();
    // Only documents with another connection that still lives are kept. Those whose connection has
    // already gone are dropped along with those of the given one.
    if (owner && owner.get() != &connection) {
      ++it;
      continue;
    }
    // This reference keeps the record alive past its removal from the map, so that it dies when it
    // can no longer be found.
    const auto document = it->second;
    it = documents_.erase(it);
    document->Die();
  }
}

std::u16string PageBridge::GetAppFrameUrl() const {
  const auto document = FindAppFrameDocument();
  return document ? document->url : std::u16string();
}

// Gives 0 when no top document has a live connection.
int PageBridge::GetProcessId() const {
  const auto top = FindTopDocument();
  const auto connection = top ? top->connection.lock() : nullptr;
  return connection ? connection->process_id() : 0;
}

bool PageBridge::IsAnswering() const {
  const auto top = FindTopDocument();
  const auto connection = top ? top->connection.lock() : nullptr;
  // A page without a connected top document counts as answering, so false is said only of a
  // process that is there.
  return !connection || connection->answering();
}

// True means that the script was handed to a connection, not that it ran without error: the
// outcome is not looked at.
bool PageBridge::RunScript(std::u16string_view script) {
  const auto top = FindTopDocument();
  const auto connection = top ? top->connection.lock() : nullptr;
  if (!connection) return false;
  const std::string text = WideToUtf8(script);
  // Inside a call of the page it runs at once, as the call's other requests do.
  if (connection->serving()) {
    connection->Call(protocol::kEvaluate, page_, top->id, text);
  } else {
    connection->Deliver(protocol::kEvaluate, page_, top->id, text);
  }
  return true;
}

std::optional<std::u16string> PageBridge::GetTitle() {
  const auto top = FindTopDocument();
  const auto connection = top ? top->connection.lock() : nullptr;
  if (!connection) return std::nullopt;
  const std::optional<std::string> reply =
      connection->Call(protocol::kGetTitle, page_, top->id, {});
  const std::optional<wire::Json> parsed =
      reply ? wire::ParseJson(*reply, protocol::kMaxValueDepth) : std::nullopt;
  // A title comes as [0,"text"], and [0,""] gives an empty title rather than nullopt. The
  // extension's answer for a document it no longer has starts with -2147467259, so it ends here as
  // nullopt.
  if (!parsed || (*parsed)[0].AsInteger() != 0 || !(*parsed)[1].IsString()) return std::nullopt;
  return (*parsed)[1].text;
}

bool PageBridge::ReloadAppFrame() {
  // Set before the frame is looked for, so it holds even when false is returned. OnDocumentState
  // clears it at the next loaded state of the app frame, so several reloads before that give one
  // report.
  expect_app_frame_load_ = true;
  const auto document = FindAppFrameDocument();
  const auto connection = document ? document->connection.lock() : nullptr;
  if (!connection) return false;
  connection->Deliver(protocol::kReloadFrame, page_, document->id, {});
  return true;
}

// A returned string is the body of the reply that the page is blocked on; nullopt goes with
// notices, for which nobody waits.
std::optional<std::string> PageBridge::Receive(BridgeConnection& connection,
                                               protocol::Frame& frame) {
  switch (frame.header.type) {
    case protocol::kDocumentCreated: {
      // The record is brought up to date before the watcher is told, and the page still waits for
      // its reply while the watcher runs.
      std::string reply = OnDocumentCreated(connection, frame);
      NotifyAppFrameWatch();
      return reply;
    }
    case protocol::kDocumentState:
      OnDocumentState(connection, frame);
      NotifyAppFrameWatch();
      return std::nullopt;
    case protocol::kDocumentGone:
      if (const auto document = FindDocument(connection, frame.header.document)) {
        documents_.erase({connection.serial(), frame.header.document});
        document->Die();
      }
      return std::nullopt;
    case protocol::kScriptError:
      // Only a document of the page files its errors.
      if (FindDocument(connection, frame.header.document)) OnScriptError(frame);
      return std::nullopt;
    case protocol::kCloseRequested:
      // A request from a document in a frame, or from one not on record, is dropped: only the top
      // document may ask for the page to close.
      if (const auto document = FindDocument(connection, frame.header.document);
          document && document->top) {
        delegate_.OnPageCloseRequested();
      }
      return std::nullopt;
    case protocol::kGeometryRequested:
      if (const auto body =
              FindDocument(connection, frame.header.document) ? ParseBody(frame) : std::nullopt) {
        // An item that holds no integer is passed on as 0.
        delegate_.OnPageGeometryRequested(static_cast<int>((*body)[0].AsInteger().value_or(0)),
                                          static_cast<int>((*body)[1].AsInteger().value_or(0)),
                                          static_cast<int>((*body)[2].AsInteger().value_or(0)));
      }
      return std::nullopt;
    case protocol::kGetExternal:
      return OnGetExternal(connection, frame);
    case protocol::kInvoke:
      return OnInvoke(connection, frame);
    default:
      return std::nullopt;
  }
}

// [top, child_of_top, top_frame_count, origin]
std::string PageBridge::OnDocumentCreated(BridgeConnection& connection,
                                          const protocol::Frame& frame) {
  // Built before the body is read, so that a malformed message still gets a usable answer:
  // [0,[null]] without a window function, else [0,["name"]].
  std::string reply = "[0,[";
  if (window_function_.empty()) {
    reply += "null";
  } else {
    wire::AppendJsonString(reply, window_function_);
  }
  reply += "]]";
  const auto body = ParseBody(frame);
  if (!body) return reply;
  auto document = std::make_shared<BridgeDocument>();
  document->connection = connection.weak_from_this();
  document->page = page_;
  document->id = frame.header.document;
  // The extension sends the frame's id as the extra field. It stays the same when the frame gets a
  // new document, while the document's id changes, so the loop below can find the predecessor by
  // it.
  document->frame = frame.header.extra;
  document->top = IsTrue((*body)[0]);
  document->child_of_top = IsTrue((*body)[1]);
  document->url = Utf8ToWide(frame.url);
  document->origin = ReadOrigin((*body)[3]);
  // Counted across processes, unlike the document ids, so that FindTopDocument can tell which of
  // two top documents is newer.
  document->serial = next_serial_++;
  // A new top document replaces every frame of the old one in its process.
  if (document->top) ForgetDocumentsOf(connection);
  for (auto it = documents_.begin(); it != documents_.end(); ++it) {
    if (it->second->frame == document->frame) {
      it->second->Die();
      documents_.erase(it);
      // The erase has made the iterator invalid, so the loop must not go on.
      break;
    }
  }
  documents_[{connection.serial(), document->id}] = document;
  // Asked only after the insertion, since a new top document may itself make this connection the
  // top one. If an older top document elsewhere still shows the view's URL, the new one stays on
  // record but changes nothing further yet.
  if (!IsFromTopProcess(connection)) return reply;
  top_frame_count_ = static_cast<int>((*body)[2].AsInteger().value_or(0));
  // Whatever was parsed belonged to the document before this one.
  if (document->top || document->child_of_top) app_frame_parsed_ = false;
  if (!document->top) delegate_.OnFrameDocumentCreated(document->url);
  return reply;
}

// [state, top, child_of_top, top_frame_count]
void PageBridge::OnDocumentState(BridgeConnection& connection, const protocol::Frame& frame) {
  const auto body = ParseBody(frame);
  const auto document = FindDocument(connection, frame.header.document);
  if (!body || !document || !IsFromTopProcess(connection)) return;
  // Taken before the test below, so that a state message from the top document or a deeper frame
  // also keeps the count current.
  top_frame_count_ = static_cast<int>((*body)[3].AsInteger().value_or(0));
  if (!document->child_of_top) return;
  document->url = Utf8ToWide(frame.url);
  const auto state = (*body)[0].AsInteger();
  if (state == protocol::kStateParsed) app_frame_parsed_ = true;
  if (state == protocol::kStateLoaded && expect_app_frame_load_) {
    // Cleared before the delegate is called, so that a reload it asks for from there sets the flag
    // anew and is not lost.
    expect_app_frame_load_ = false;
    delegate_.OnAppFrameLoaded(document->url);
  }
}

// [message, url, line, column]
void PageBridge::OnScriptError(const protocol::Frame& frame) {
  const auto body = ParseBody(frame);
  if (!body) return;
  ScriptError error;
  error.message = (*body)[0].text;
  error.url = (*body)[1].text;
  error.line = static_cast<int>((*body)[2].AsInteger().value_or(0));
  error.column = static_cast<int>((*body)[3].AsInteger().value_or(0));
  delegate_.OnPageScriptError(error);
}

// From the page layer's record of the document: its URL as the engine last gave it with the
// document's own message, and its origin as the engine gave it when the document was made.
CallingDocument PageBridge::DescribeCaller(const BridgeDocument& document,
                                           const protocol::Frame& frame) const {
  // The URL is the one that came with this frame, since the record's own is refreshed only for
  // children of the top document. The top origin stays empty when no top document is found.
  CallingDocument caller{
      .url = Utf8ToWide(frame.url), .origin = document.origin, .top = document.top};
  if (const auto top = FindTopDocument()) caller.top_origin = top->origin;
  return caller;
}

std::string PageBridge::OnGetExternal(BridgeConnection& connection, const protocol::Frame& frame) {
  const auto document = FindDocument(connection, frame.header.document);
  if (!document) {
    connection.NoteRefused("a document that it did not make");
    return MakeErrorReply(kFail, "The document is gone");
  }
  // Runs before the object is handed over, and also when there is none to hand over.
  CallExternalAccessHook(DescribeCaller(*document, frame));
  if (!external_) return "[0,null]";
  std::string reply = "[0,";
  BridgeValues(document).Append(reply, external_);
  return reply + "]";
}

// [object, member, kind, [argument...], [[object, grants]...]]
std::string PageBridge::OnInvoke(BridgeConnection& connection, const protocol::Frame& frame) {
  const auto document = FindDocument(connection, frame.header.document);
  if (!document || !document->alive) return MakeErrorReply(kFail, "The document is gone");
  const auto body = ParseBody(frame);
  if (!body) return MakeErrorReply(kInvalidArgument, "A malformed call");
  const wire::Json& call = *body;

  // Releases are carried out before the call's object is looked up, so a message cannot use an id
  // that it gives back.
  for (const wire::Json& release : call[4].items) {
    const auto id = release[0].AsInteger();
    const auto grants = release[1].AsInteger();
    if (!id || !grants) continue;
    const auto found = document->runtime_objects.find(static_cast<uint32_t>(*id));
    // An id is given up only if the document has counted every grant. If the runtime handed it
    // over three times and the document releases two, the third is still on its way to it, and
    // dropping the entry would leave that one naming nothing.
    if (found == document->runtime_objects.end() || found->second.grants != *grants) continue;
    // Held until the end of the round, so that the object's last reference goes only after both
    // maps have lost it; its address is also still needed as the key of the second.
    const RefPtr<Dispatch> released = std::move(found->second.object);
    document->runtime_ids.erase(released.get());
    document->runtime_objects.erase(found);
  }

  BridgeValues values(document);
  // Ids start at 1, so the 0 used for a missing id names no object. The reference keeps the object
  // for the whole call, even if a nested message releases its id.
  const RefPtr<Dispatch> object = values.FindRuntimeObject(call[0].AsInteger().value_or(0));
  const auto member = call[1].AsInteger();
  const auto kind = ToInvokeKind(call[2]);
  if (!object) connection.NoteRefused("an object that its document was not given");
  // The range is checked before the cast to DispId: 2147483648 is refused here rather than turned
  // into another member's number.
  if (!object || !member || !kind || *member < INT32_MIN || *member > INT32_MAX ||
      call[3].items.size() > kMaxArguments) {
    return MakeErrorReply(kInvalidArgument, "A call to no known member");
  }
  std::vector<Variant> arguments;
  arguments.reserve(call[3].items.size());
  for (const wire::Json& argument : call[3].items) arguments.push_back(values.Read(argument));

  // Runs for each call and not just when the external object is fetched, because a document may
  // keep an object and call it much later.
  CallExternalAccessHook(DescribeCaller(*document, frame));
  Variant result;
  const HResult outcome = object->Invoke(static_cast<DispId>(*member), *kind, arguments, &result);
  if (Failed(outcome)) return MakeErrorReply(outcome, "The call failed");
  std::string reply = "[0,";
  // The converter that read the arguments also writes the result, as its note of what it has
  // described covers one message.
  values.Append(reply, result);
  return reply + "]";
}

}  // namespace velmo::platform
