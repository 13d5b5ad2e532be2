#pragma once

#include <string>
#include <string_view>

#include "webapp/interfaces/json_values.h"

namespace velmo::test {

// The members of a script-visible object, read as a page would.
Variant Read(Dispatch* object, std::u16string_view name);
std::u16string ReadText(Dispatch* object, std::u16string_view name);
Dispatch* ReadObject(Dispatch* object, std::u16string_view name);
int64_t ReadNumber(Dispatch* object, std::u16string_view name);
// The element of an array object.
Dispatch* ReadElement(Dispatch* array, size_t index);
size_t CountMembers(Dispatch* object);

}  // namespace velmo::test
