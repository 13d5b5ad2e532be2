#include "webapp/script/arguments.h"

#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

template <typename T>
HResult TakeIf(HResult read, Variant& member, T& value) {
  if (Failed(read)) return read;
  auto* typed = std::get_if<T>(&member);
  if (!typed) return kFail;
  value = std::move(*typed);
  return kOk;
}

HResult GetArrayItem(Dispatch* array, uint32_t index, Variant& item) {
  if (!array) return kFail;
  return platform::GetDispatchProperty(array, NumberToWide(index), item);
}

}  // namespace

HResult GetArgValue(Arguments arguments, std::u16string_view name, Variant& value) {
  if (arguments.size() != 1) return kFail;
  const auto* object = std::get_if<RefPtr<Dispatch>>(&arguments[0]);
  if (!object || !*object) return kFail;
  return platform::GetDispatchProperty(object->get(), name, value);
}

HResult GetArgString(Arguments arguments, std::u16string_view name, std::u16string& value) {
  Variant member;
  return TakeIf(GetArgValue(arguments, name, member), member, value);
}

std::optional<std::u16string> GetArgText(Arguments arguments, std::u16string_view name) {
  std::u16string value;
  if (Failed(GetArgString(arguments, name, value))) return std::nullopt;
  return value;
}

HResult GetArgInt(Arguments arguments, std::u16string_view name, int32_t& value) {
  Variant member;
  if (const HResult read = GetArgValue(arguments, name, member); Failed(read)) return read;
  if (const auto* number = std::get_if<int32_t>(&member)) {
    value = *number;
  } else if (const auto* text = std::get_if<std::u16string>(&member)) {
    value = static_cast<int32_t>(platform::ParseDecimal(*text));
  } else {
    // Fractions among them: scripts pass them as doubles.
    return kFail;
  }
  return kOk;
}

HResult GetArgBool(Arguments arguments, std::u16string_view name, bool& value) {
  Variant member;
  return TakeIf(GetArgValue(arguments, name, member), member, value);
}

HResult GetArgObject(Arguments arguments, std::u16string_view name, RefPtr<Dispatch>& value) {
  Variant member;
  RefPtr<Dispatch> object;
  if (const HResult read = TakeIf(GetArgValue(arguments, name, member), member, object);
      Failed(read)) {
    return read;
  }
  if (!object) return kFail;
  value = std::move(object);
  return kOk;
}

uint32_t GetArrayLength(Dispatch* array) {
  Variant length;
  if (!array || Failed(platform::GetDispatchProperty(array, u"length", length))) return 0;
  if (const auto* count = std::get_if<int32_t>(&length)) return *count > 0 ? *count : 0;
  if (const auto* count = std::get_if<uint32_t>(&length)) return *count;
  return 0;
}

HResult GetArrayItemObject(Dispatch* array, uint32_t index, RefPtr<Dispatch>& value) {
  Variant item;
  RefPtr<Dispatch> object;
  if (Failed(TakeIf(GetArrayItem(array, index, item), item, object)) || !object) return kFail;
  value = std::move(object);
  return kOk;
}

HResult GetArrayItemInt(Dispatch* array, uint32_t index, int32_t& value) {
  Variant item;
  return Failed(TakeIf(GetArrayItem(array, index, item), item, value)) ? kFail : kOk;
}

HResult GetArrayItemString(Dispatch* array, uint32_t index, std::u16string& value) {
  Variant item;
  return Failed(TakeIf(GetArrayItem(array, index, item), item, value)) ? kFail : kOk;
}

std::optional<std::u16string> GetPositionalString(Arguments arguments, size_t position) {
  if (position >= arguments.size()) return std::nullopt;
  const auto* text = std::get_if<std::u16string>(&arguments[position]);
  return text ? std::optional(*text) : std::nullopt;
}

HResult CallScriptFunction(Dispatch* function, Dispatch* argument) {
  if (!function) return kOk;
  if (!argument)
    return function->Invoke(platform::kDispIdValue, platform::InvokeKind::kMethod, {}, nullptr);
  const Variant value = RefPtr<Dispatch>(argument);
  return function->Invoke(platform::kDispIdValue, platform::InvokeKind::kMethod, {&value, 1},
                          nullptr);
}

HResult CallScriptFunction(Dispatch* function, std::string_view text) {
  if (!function) return kOk;
  const Variant value = AnsiToWide(text);
  return function->Invoke(platform::kDispIdValue, platform::InvokeKind::kMethod, {&value, 1},
                          nullptr);
}

}  // namespace velmo
