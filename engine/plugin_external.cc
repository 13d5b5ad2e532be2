/*
 * Puts one member of its own in front of a wrapped dispatch object. A name looked up through
 * GetIDsOfNames yields kCallPluginId, which Invoke recognises and turns into a call on the
 * registry's velmo module; other ids go to the wrapped object, or are not found without one.
 */
#include "engine/plugin_external.h"

#include <algorithm>

#include "platform/base/text.h"
#include "webapp/interfaces/velmo_module.h"

namespace velmo::engine {
namespace {

// An argument that the page left out reads as empty text.
std::u16string GetText(Arguments arguments, size_t index) {
  return index < arguments.size() ? platform::GetTextValue(arguments[index]) : std::u16string();
}

}  // namespace

HResult PluginExternal::GetTypeInfo(platform::TypeInfo& info) {
  info = {};
  if (inner_) inner_->GetTypeInfo(info);
  info.members.push_back({kCallPluginName, kCallPluginId, true});
  return kOk;
}

HResult PluginExternal::GetIDsOfNames(std::span<const std::u16string_view> names,
                                      std::span<DispId> ids) {
  HResult result = inner_ ? inner_->GetIDsOfNames(names, ids) : platform::kMemberNotFound;
  // The search for unknown ids below needs defined values.
  if (!inner_) std::ranges::fill(ids, platform::kDispIdUnknown);
  for (size_t i = 0; i < names.size() && i < ids.size(); ++i) {
    if (names[i] != kCallPluginName) continue;
    ids[i] = kCallPluginId;
    // The wrapped object fails a lookup that includes this name, so success is restored once no id
    // is left unknown.
    if (std::ranges::find(ids, platform::kDispIdUnknown) == ids.end()) result = kOk;
  }
  return result;
}

HResult PluginExternal::Invoke(DispId id, platform::InvokeKind kind, Arguments arguments,
                               Variant* result) {
  if (id == kCallPluginId) {
    if (kind == platform::InvokeKind::kPropertyPut) return platform::kMemberNotFound;
    return CallPlugin(arguments, result);
  }
  return inner_ ? inner_->Invoke(id, kind, arguments, result) : platform::kMemberNotFound;
}

HResult PluginExternal::CallPlugin(Arguments arguments, Variant* result) {
  auto* velmo = FindModule<IVelmoModule>(registry_);
  if (!velmo) return kFail;
  const bool called = velmo->CallPlugin(GetText(arguments, 0), GetText(arguments, 1),
                                        platform::WideToUtf8(GetText(arguments, 2)));
  // A refusal by the module reaches the script as false, not as an error.
  if (result) *result = called;
  return kOk;
}

}  // namespace velmo::engine
