#include "webapp/script/dispatch_base.h"

#include <algorithm>

#include "webapp/script/method_filter.h"

namespace velmo {

using platform::InvokeKind;

DispatchBase::~DispatchBase() = default;

HResult DispatchBase::GetTypeInfo(platform::TypeInfo& info) {
  info = {};
  for (const NameEntry& entry : names_) {
    info.members.push_back({entry.name, entry.id, entry.kind == MemberKind::kMethod});
  }
  return kOk;
}

HResult DispatchBase::GetIDsOfNames(std::span<const std::u16string_view> names,
                                    std::span<DispId> ids) {
  // Several names in one call are refused as a whole.
  if (names.size() != 1 || ids.size() != 1) return kFail;
  const DispId id = FindDispId(names[0]);
  if (id == 0) return kFail;
  ids[0] = id;
  return kOk;
}

HResult DispatchBase::Invoke(DispId id, InvokeKind kind, Arguments arguments, Variant* result) {
  const NameEntry* entry = FindNameEntry(id);
  if (!entry) return kNotImplemented;
  // A handler may make the page drop its last reference to this object.
  const RefPtr<DispatchBase> keep_alive(this);
  if (entry->kind == MemberKind::kProperty) return GetPropertyValue(id, kind, result);
  if (kind == InvokeKind::kPropertyPut) return kFail;
  return CallMethod(*entry, arguments, result);
}

HResult DispatchBase::GetPropertyValue(DispId id, InvokeKind kind, Variant* result) {
  // A property is read-only: a put never changes it.
  if (!result || kind == InvokeKind::kPropertyPut) return kFail;
  const auto property = properties_.find(id);
  if (property == properties_.end()) return kNotImplemented;
  *result = property->second;
  return kOk;
}

HResult DispatchBase::CallMethod(const NameEntry& entry, Arguments arguments, Variant* result) {
  const auto allowed = MethodFilter::Instance().PassGate(*this, entry.name, arguments);
  if (!allowed) return kNotImplemented;
  const auto method = methods_.find(entry.id);
  if (method == methods_.end() || !method->second) return kNotImplemented;
  // A copy, since the handler may reset the object and with it the table.
  const Handler handler = method->second;
  return handler(*allowed, result);
}

void DispatchBase::Reset() {
  for (DispatchBase* child : children_) child->Reset();
  children_.clear();
  // Clearing the values lets go of the children.
  std::map<DispId, Variant> properties;
  std::map<DispId, Handler> methods;
  properties.swap(properties_);
  methods.swap(methods_);
  names_.clear();
  context_ = nullptr;
}

DispId DispatchBase::FindDispId(std::u16string_view name) const {
  const auto entry = std::ranges::find(names_, name, &NameEntry::name);
  return entry == names_.end() ? 0 : entry->id;
}

const DispatchBase::NameEntry* DispatchBase::FindNameEntry(DispId id) const {
  const auto entry = std::ranges::find(names_, id, &NameEntry::id);
  return entry == names_.end() ? nullptr : &*entry;
}

DispId DispatchBase::RegisterName(std::u16string_view name, MemberKind kind) {
  if (name.empty()) return 0;
  if (const DispId id = FindDispId(name)) return id;
  names_.push_back({next_id_, std::u16string(name), kind});
  return next_id_++;
}

HResult DispatchBase::AddProperty(std::u16string_view name, Variant value) {
  if (name.empty()) return kInvalidArgument;
  const DispId id = RegisterName(name, MemberKind::kProperty);
  if (id == 0) return kFail;
  Variant& stored = properties_[id];
  // A child that is replaced goes with its property.
  if (const auto* old = std::get_if<RefPtr<Dispatch>>(&stored)) {
    std::erase_if(children_, [&](DispatchBase* child) { return child == old->get(); });
  }
  stored = std::move(value);
  return kOk;
}

HResult DispatchBase::AddMethod(std::u16string_view name, Handler handler) {
  if (name.empty()) return kInvalidArgument;
  const DispId id = RegisterName(name, MemberKind::kMethod);
  if (id == 0) return kFail;
  methods_[id] = std::move(handler);
  return kOk;
}

HResult DispatchBase::AddChild(std::u16string_view name, RefPtr<DispatchBase> child) {
  if (name.empty() || !child) return kOkFalse;
  child->SetContext(context_);
  child->path_ = path_.empty() ? std::u16string(name) : path_ + u"." + std::u16string(name);
  if (!child->Init()) return kNotImplemented;
  children_.push_back(child.get());
  return AddProperty(name, RefPtr<Dispatch>(child));
}

}  // namespace velmo
