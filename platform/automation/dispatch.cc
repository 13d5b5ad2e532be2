#include "platform/automation/dispatch.h"

#include <cmath>
#include <limits>

#include "platform/base/text.h"

namespace velmo::platform {

HResult QueryPlainInterface(Dispatch* object, InterfaceId id, RefPtr<Dispatch>* out) {
  if (!out) return kNullPointer;
  if (id == InterfaceId::kDispatchEx) return kNoInterface;
  *out = RefPtr<Dispatch>(object);
  return kOk;
}

HResult GetDispatchProperty(Dispatch* object, std::u16string_view name, Variant& value) {
  DispId id = kDispIdUnknown;
  if (!object || Failed(object->GetIDsOfNames({&name, 1}, {&id, 1})) || id == kDispIdUnknown) {
    return kFail;
  }
  return object->Invoke(id, InvokeKind::kPropertyGet, {}, &value);
}

std::u16string GetTextValue(const Variant& value) {
  const auto* text = std::get_if<std::u16string>(&value);
  return text ? *text : std::u16string();
}

int32_t ConvertToInteger(const Variant& value) {
  if (const auto* number = std::get_if<int32_t>(&value)) return *number;
  if (const auto* number = std::get_if<uint32_t>(&value)) return static_cast<int32_t>(*number);
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? -1 : 0;
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    return static_cast<int32_t>(ParseDecimal(*text));
  }
  if (const auto* number = std::get_if<double>(&value)) {
    const double rounded = std::nearbyint(*number);
    if (std::abs(rounded) <= std::numeric_limits<int32_t>::max()) {
      return static_cast<int32_t>(rounded);
    }
  }
  return 0;
}

}  // namespace velmo::platform
