#pragma once

// The page's commands arrive as JSON text, and json-c on its own takes more than JSON: single
// quotes, NaN, control characters inside strings, trailing commas. What the page sends is read
// only when it is JSON as the standard writes it.

#include <string_view>

#include "platform/base/json.h"

namespace velmo {

// Null unless the text is one JSON value (RFC 8259) in valid UTF-8, with white space around it at
// most, nested no deeper than json-c reads.
platform::Json ParseStandardJson(std::string_view text);

}  // namespace velmo
