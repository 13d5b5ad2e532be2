#include "webapp/script/json_param.h"

#include <algorithm>

#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

// The index that a name of decimal digits stands for.
std::optional<size_t> ParseIndex(std::u16string_view name) {
  if (name.empty() || name.size() > 9) return std::nullopt;
  if (!std::ranges::all_of(name, [](char16_t unit) { return unit >= u'0' && unit <= u'9'; })) {
    return std::nullopt;
  }
  return static_cast<size_t>(platform::ParseDecimal(name));
}

}  // namespace

HResult JsonParam::AddObject(std::u16string_view name, IJsonParam* child) {
  return AddChild(name, RefPtr<DispatchBase>(dynamic_cast<JsonParam*>(child)));
}

HResult JsonParam::AddValue(std::u16string_view name, Variant value) {
  return AddProperty(name, std::move(value));
}

void JsonArrayParam::AddElement(Dispatch* object) {
  if (!object) return;
  elements_.emplace_back(object);
  AddProperty(u"length", static_cast<uint32_t>(elements_.size()));
}

HResult JsonArrayParam::GetTypeInfo(platform::TypeInfo& info) {
  DispatchBase::GetTypeInfo(info);
  info.is_array = true;
  for (size_t i = 0; i < elements_.size(); ++i) {
    info.members.push_back({NumberToWide(i), static_cast<DispId>(kFirstElementId + i), false});
  }
  return kOk;
}

HResult JsonArrayParam::GetIDsOfNames(std::span<const std::u16string_view> names,
                                      std::span<DispId> ids) {
  const HResult found = DispatchBase::GetIDsOfNames(names, ids);
  if (found != kFail || names.size() != 1 || ids.size() != 1) return found;
  const auto index = ParseIndex(names[0]);
  if (!index || *index >= elements_.size()) return kFail;
  ids[0] = static_cast<DispId>(kFirstElementId + *index);
  return kOk;
}

HResult JsonArrayParam::Invoke(DispId id, platform::InvokeKind kind, Arguments arguments,
                               Variant* result) {
  if (id < kFirstElementId) return DispatchBase::Invoke(id, kind, arguments, result);
  const size_t index = static_cast<size_t>(id - kFirstElementId);
  if (index >= elements_.size() || !result || kind == platform::InvokeKind::kPropertyPut) {
    return kFail;
  }
  *result = elements_[index];
  return kOk;
}

RefPtr<JsonParam> NewJsonParam() { return RefPtr<JsonParam>(new JsonParam()); }

RefPtr<JsonArrayParam> NewJsonArrayParam() { return RefPtr<JsonArrayParam>(new JsonArrayParam()); }

}  // namespace velmo
