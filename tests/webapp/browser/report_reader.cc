#include "tests/webapp/browser/report_reader.h"

#include "platform/base/text.h"

namespace velmo::test {

Variant Read(Dispatch* object, std::u16string_view name) {
  Variant value;
  if (object) platform::GetDispatchProperty(object, name, value);
  return value;
}

std::u16string ReadText(Dispatch* object, std::u16string_view name) {
  const Variant value = Read(object, name);
  const auto* text = std::get_if<std::u16string>(&value);
  return text ? *text : u"<none>";
}

Dispatch* ReadObject(Dispatch* object, std::u16string_view name) {
  // The parent holds the child, so a plain pointer stays valid while the test holds the parent.
  const Variant value = Read(object, name);
  const auto* child = std::get_if<RefPtr<Dispatch>>(&value);
  return child ? child->get() : nullptr;
}

int64_t ReadNumber(Dispatch* object, std::u16string_view name) {
  const Variant value = Read(object, name);
  if (const auto* number = std::get_if<int32_t>(&value)) return *number;
  if (const auto* number = std::get_if<uint32_t>(&value)) return *number;
  return -1;
}

Dispatch* ReadElement(Dispatch* array, size_t index) {
  return ReadObject(array, platform::NumberToWide(index));
}

size_t CountMembers(Dispatch* object) {
  platform::TypeInfo info;
  if (!object || platform::Failed(object->GetTypeInfo(info))) return 0;
  return info.members.size();
}

}  // namespace velmo::test
