/*
 * Turns values into the JSON that goes to the page, and the page's JSON back into values.
 * BridgeValues::Append writes a plain value through Appender and a runtime object through
 * AppendObject, which enters it in the document's tables and calls Append again for its
 * properties. Read does the reverse and finds a runtime object in those tables by the id that the
 * page was given. Both ways depend on the document being alive: after Die, objects are written as
 * null and ids find nothing.
 */
#include "platform/page/bridge_document.h"

#include <cstdio>
#include <limits>
#include <unordered_set>

#include "platform/page/page_object.h"
#include "platform/page/protocol/bridge_protocol.h"

namespace velmo::platform {
namespace {

// Objects inside objects that a description follows before it gives up.
constexpr int kMaxObjectDepth = 8;
constexpr size_t kMaxMembers = 4096;

// A bool* is an event's out argument and stands for nothing here.
struct Appender {
  std::string& out;
  BridgeValues& values;
  int depth;

  // Read gives std::monostate back for this tag, as for others that it does not know.
  void operator()(std::monostate) { out += "[\"u\"]"; }
  void operator()(std::nullptr_t) { out += "null"; }
  void operator()(bool value) { out += value ? "true" : "false"; }
  void operator()(int32_t value) { out += std::to_string(value); }
  void operator()(uint32_t value) { out += std::to_string(value); }
  void operator()(double value) { wire::AppendJsonNumber(out, value); }
  void operator()(const std::u16string& value) { wire::AppendJsonString(out, value); }
  void operator()(bool*) { out += "[\"u\"]"; }
  void operator()(const RefPtr<Dispatch>& value);
};

}  // namespace

void BridgeDocument::Die() {
  if (!alive) return;
  // Cleared first, so that code run by a release finds AppendObject and FindRuntimeObject turning
  // it away instead of refilling or reading the tables.
  alive = false;
  // Releasing may run the runtime's code, which may look at this document again.
  auto held = std::move(runtime_objects);
  runtime_objects.clear();
  runtime_ids.clear();
  page_objects.clear();
  held.clear();
}

// For -2147467259 and "Not understood" this gives [-2147467259,"Not understood (0x80004005)"]; the
// cast shows the negative code as its 32 unsigned bits.
std::string MakeErrorReply(HResult code, std::string_view message) {
  std::string reply = "[" + std::to_string(code) + ",";
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(code));
  wire::AppendJsonString(reply, std::string(message) + " (" + hex + ")");
  return reply + "]";
}

void Appender::operator()(const RefPtr<Dispatch>& value) {
  if (!value) {
    out += "null";
    return;
  }
  values.Append(out, value, depth);
}

void BridgeValues::Append(std::string& out, const Variant& value, int depth) {
  if (const auto* object = std::get_if<RefPtr<Dispatch>>(&value); object && *object) {
    // The page's own objects go back as themselves.
    if (auto* page_object = dynamic_cast<PageObject*>(object->get())) {
      if (page_object->document() == document_.get() && document_->alive) {
        out += "[\"p\"," + std::to_string(page_object->id()) + "]";
      } else {
        out += "null";  // One document's objects mean nothing in another.
      }
      return;
    }
    AppendObject(out, object->get(), depth);
    return;
  }
  std::visit(Appender{out, *this, depth}, value);
}

// ["o", id, grants, is_array, [[name, member, is_method, value]...]], or ["r", id] for an object
// that this message describes already.
void BridgeValues::AppendObject(std::string& out, Dispatch* object, int depth) {
  BridgeDocument& document = *document_;
  if (!document.alive) {
    out += "null";
    return;
  }
  auto [place, added] = document.runtime_ids.try_emplace(object, document.next_runtime_id);
  const uint32_t id = place->second;
  if (added) {
    ++document.next_runtime_id;
    document.runtime_objects[id].object = object;
  } else if (depth > 0 && described_.contains(id)) {
    // Only a nested object is shortened so; one at depth 0 is described in full again and its
    // grants rise.
    out += "[\"r\"," + std::to_string(id) + "]";
    return;
  }
  // Noted before the members are read, so an object that holds itself comes out as a reference
  // inside its own description instead of being followed down to kMaxObjectDepth.
  described_.insert(id);
  BridgeDocument::Held& held = document.runtime_objects[id];
  ++held.grants;
  TypeInfo info;
  // An object eight levels down, or one whose type information fails, still gets its id but an
  // empty member list.
  if (depth >= kMaxObjectDepth || Failed(object->GetTypeInfo(info))) info = {};
  out += "[\"o\"," + std::to_string(id) + "," + std::to_string(held.grants) + "," +
         (info.is_array ? "true" : "false") + ",[";
  // A property getter may run code that drops the table's reference.
  const RefPtr<Dispatch> keep_alive(object);
  size_t count = 0;
  for (const TypeInfo::Member& member : info.members) {
    if (count++ == kMaxMembers) break;
    if (count > 1) out += ',';
    out += '[';
    wire::AppendJsonString(out, member.name);
    // A method named close with id 3 becomes ["close",3,true]; a property width with id 4 and
    // value 640 becomes ["width",4,false,640].
    out += "," + std::to_string(member.id) + (member.is_method ? ",true]" : ",false,");
    if (member.is_method) continue;
    Variant value;
    if (Failed(object->Invoke(member.id, InvokeKind::kPropertyGet, {}, &value))) value = {};
    Append(out, value, depth + 1);
    out += ']';
  }
  out += "]]";
}

RefPtr<Dispatch> BridgeValues::FindRuntimeObject(int64_t id) const {
  // The range is checked before the cast, which would turn 4294967297 into 1 and find another
  // object.
  if (!document_->alive || id <= 0 || id > UINT32_MAX) return nullptr;
  const auto found = document_->runtime_objects.find(static_cast<uint32_t>(id));
  return found == document_->runtime_objects.end() ? nullptr : found->second.object;
}

Variant BridgeValues::Read(const wire::Json& value) {
  using Type = wire::Json::Type;
  switch (value.type) {
    case Type::kNull:
      return nullptr;
    case Type::kBool:
      return value.boolean;
    case Type::kInteger:
      return value.integer;
    case Type::kDouble:
      return value.number;
    case Type::kString:
      return value.text;
    case Type::kArray:
      break;
  }
  const std::u16string& tag = value[0].text;
  // JSON has no number for NaN or the infinities, and a zero may lose its sign in it, so these
  // come by name; a name other than the three compared gives minus infinity.
  if (tag == u"n") {
    const std::u16string& name = value[1].text;
    return name == u"NaN"        ? std::numeric_limits<double>::quiet_NaN()
           : name == u"Infinity" ? std::numeric_limits<double>::infinity()
           : name == u"-0"       ? -0.0
                                 : -std::numeric_limits<double>::infinity();
  }
  if (tag == u"p") {
    const auto id = value[1].AsInteger();
    const auto grants = value[2].AsInteger();
    if (!id || !grants || *id <= 0 || *id > UINT32_MAX || !document_->alive) return nullptr;
    return PageObject::Find(document_, static_cast<uint32_t>(*id), static_cast<uint32_t>(*grants));
  }
  if (tag == u"r") {
    const auto id = value[1].AsInteger();
    if (RefPtr<Dispatch> object = id ? FindRuntimeObject(*id) : nullptr) return object;
    return nullptr;
  }
  return std::monostate{};
}

}  // namespace velmo::platform
