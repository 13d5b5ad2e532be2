#pragma once

// How script methods read what a page passed. Most methods take one object argument and read its
// members by name; a read that fails leaves the out value as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "webapp/interfaces/vocabulary.h"

namespace velmo {

// Arrays from pages are read item by item, each a trip to the page, so a longer one fails the call
// before anything is allocated.
inline constexpr uint32_t kMaxArrayLength = 4096;

// The member of the call's one object argument. kFail when there is not exactly one argument, it
// is no object, or the object does not know the name.
HResult GetArgValue(Arguments arguments, std::u16string_view name, Variant& value);

// These succeed only for a member of their type. An integer may also come as a decimal text.
HResult GetArgString(Arguments arguments, std::u16string_view name, std::u16string& value);
HResult GetArgInt(Arguments arguments, std::u16string_view name, int32_t& value);
HResult GetArgBool(Arguments arguments, std::u16string_view name, bool& value);
HResult GetArgObject(Arguments arguments, std::u16string_view name, RefPtr<Dispatch>& value);

// GetArgString for a member that may be left out: nothing when it cannot be read.
std::optional<std::u16string> GetArgText(Arguments arguments, std::u16string_view name);

// A page's array: its "length" as a count, 0 when that is no whole number from 0 up.
uint32_t GetArrayLength(Dispatch* array);
HResult GetArrayItemObject(Dispatch* array, uint32_t index, RefPtr<Dispatch>& value);
HResult GetArrayItemInt(Dispatch* array, uint32_t index, int32_t& value);
HResult GetArrayItemString(Dispatch* array, uint32_t index, std::u16string& value);

// The text at a position counted from the first argument.
std::optional<std::u16string> GetPositionalString(Arguments arguments, size_t position);

// Calls a page's function with one argument, or none for a null object. A null function calls
// nothing and gives kOk. The function's own result is not waited for.
HResult CallScriptFunction(Dispatch* function, Dispatch* argument);
HResult CallScriptFunction(Dispatch* function, std::string_view text);

}  // namespace velmo
