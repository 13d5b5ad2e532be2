/*
 * Turns automation calls on a page's object into JSON requests over its document's connection, and
 * the replies back into result codes and values. Find gives one holder for each document and id,
 * GetIDsOfNames numbers member names locally, and Invoke maps a number back to its name. Invoke
 * and GetTypeInfo both end in Request, which either delivers without waiting or calls and reads
 * the answer. The document's page_objects table holds bare pointers, so a holder takes its own
 * entry out when it dies before the document does.
 */
#include "platform/page/page_object.h"

#include <algorithm>

#include "platform/page/bridge_connection.h"
#include "platform/page/protocol/bridge_protocol.h"

namespace velmo::platform {
namespace {

namespace protocol = page_protocol;

// Bounds the name table of one object; once it is full, names already in it still resolve and new
// ones fail.
constexpr size_t kMaxNames = 4096;

}  // namespace

RefPtr<Dispatch> PageObject::Find(const std::shared_ptr<BridgeDocument>& document, uint32_t id,
                                  uint32_t grants) {
  if (const auto found = document->page_objects.find(id); found != document->page_objects.end()) {
    // The largest grant count seen is kept, because the destructor sends it back with the id: id 7
    // found with 2 and later with 3 is released as [[7,3]].
    found->second->grants_ = std::max(found->second->grants_, grants);
    return RefPtr<Dispatch>(found->second);
  }
  auto* object = new PageObject(document, id, grants);
  document->page_objects[id] = object;
  return RefPtr<Dispatch>(object);
}

PageObject::PageObject(std::shared_ptr<BridgeDocument> document, uint32_t id, uint32_t grants)
    : document_(std::move(document)), id_(id), grants_(grants) {}

PageObject::~PageObject() {
  BridgeDocument& document = *document_;
  if (!document.alive) return;
  // The entry goes before the release is sent, so a later Find for this id makes a new holder
  // instead of returning this dying one.
  document.page_objects.erase(id_);
  // The page lets go of the object unless it has handed it over again since.
  if (auto connection = document.connection.lock()) {
    connection->Deliver(protocol::kReleasePage, document.page, document.id,
                        "[[" + std::to_string(id_) + "," + std::to_string(grants_) + "]]");
  }
}

HResult PageObject::GetIDsOfNames(std::span<const std::u16string_view> names,
                                  std::span<DispId> ids) {
  if (ids.size() < names.size()) return kInvalidArgument;
  // Names are numbered here; whether the page's object has them is found out when they are used.
  for (size_t i = 0; i < names.size(); ++i) {
    auto found = std::find(names_.begin(), names_.end(), names[i]);
    if (found == names_.end()) {
      if (names_.size() >= kMaxNames) return kFail;
      // Names are only ever appended, so an id once given stays valid: the third new name gets id
      // 3 and stays at names_[2].
      found = names_.insert(names_.end(), std::u16string(names[i]));
    }
    ids[i] = static_cast<DispId>(found - names_.begin()) + 1;
  }
  return kOk;
}

// The page answers with [is_array, [[name, is_function]...]] in one trip.
HResult PageObject::GetTypeInfo(TypeInfo& info) {
  wire::Json keys;
  const HResult outcome = Request(protocol::kKindKeys, nullptr, {}, nullptr, &keys);
  if (Failed(outcome)) return outcome;
  info = {};
  info.is_array = keys[0].type == wire::Json::Type::kBool && keys[0].boolean;
  for (const wire::Json& key : keys[1].items) {
    const std::u16string_view name = key[0].text;
    DispId id = kDispIdUnknown;
    // An entry whose name is not a string, or finds no room in the name table, is left out and the
    // rest are still listed.
    if (!key[0].IsString() || Failed(GetIDsOfNames({&name, 1}, {&id, 1}))) continue;
    info.members.push_back({std::u16string(name), id, key[1].boolean});
  }
  return kOk;
}

HResult PageObject::Invoke(DispId id, InvokeKind kind, Arguments arguments, Variant* result) {
  // The object itself is called as a function here, which the request expresses by a null name.
  if (id == kDispIdValue) {
    if (kind != InvokeKind::kMethod) return kMemberNotFound;
    return Request(protocol::kKindMethod, nullptr, arguments, result);
  }
  if (id < 1 || static_cast<size_t>(id) > names_.size()) return kMemberNotFound;
  const int wire_kind = kind == InvokeKind::kMethod        ? protocol::kKindMethod
                        : kind == InvokeKind::kPropertyGet ? protocol::kKindGet
                                                           : protocol::kKindPut;
  return Request(wire_kind, &names_[id - 1], arguments, result);
}

HResult PageObject::Request(int kind, const std::u16string* name, Arguments arguments,
                            Variant* result, wire::Json* raw) {
  // These local pointers hold the document and the connection until the reply has been read, even
  // if this holder is released during the call; nothing after the call uses its members.
  const std::shared_ptr<BridgeDocument> document = document_;
  const auto connection = document->connection.lock();
  if (!document->alive || !connection || connection->closed()) return kFail;
  BridgeValues values(document);
  // The body is [id, name or null, kind, [arguments]], so a call of "add" on object 7 with 1 and 2
  // starts with [7,"add", and ends with the two values in their own array.
  std::string body = "[" + std::to_string(id_) + ",";
  if (name) {
    wire::AppendJsonString(body, *name);
  } else {
    body += "null";
  }
  body += "," + std::to_string(kind) + ",[";
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i) body += ',';
    values.Append(body, arguments[i]);
  }
  body += "]]";
  // A page that is waiting for the runtime takes everything at once, so that what it is given
  // arrives before its call returns.
  if (!result && !raw && !connection->serving()) {
    connection->Deliver(protocol::kInvokePage, document->page, document->id, body);
    // Success here means only that the request was handed over; what the page's code makes of it
    // is not reported to this caller.
    return kOk;
  }
  const std::optional<std::string> reply =
      connection->Call(protocol::kInvokePage, document->page, document->id, body);
  if (!reply) return kPageNotAnswering;
  const std::optional<wire::Json> parsed = wire::ParseJson(*reply, protocol::kMaxValueDepth);
  if (!parsed || !parsed->IsArray()) return kFail;
  const auto code = (*parsed)[0].AsInteger();
  // The code must fit a signed 32-bit integer before it is narrowed: 0x80020009 has to arrive as
  // -2147352567, since 2147614729 is above INT32_MAX.
  if (!code || *code < INT32_MIN || *code > INT32_MAX) return kFail;
  // The reply is [code, value]; a code other than 0 is returned as it is, and the outputs stay
  // untouched.
  if (*code != 0) return static_cast<HResult>(*code);
  if (result) *result = values.Read((*parsed)[1]);
  if (raw) *raw = (*parsed)[1];
  return kOk;
}

}  // namespace velmo::platform
