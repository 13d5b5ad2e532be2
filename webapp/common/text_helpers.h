#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/text.h"

namespace velmo {

using platform::AnsiToWide;
using platform::NumberToWide;
using platform::Utf8ToWide;
using platform::WideToUtf8;

using Placeholder = std::pair<std::u16string_view, std::u16string_view>;

// Replaces every occurrence of each placeholder, such as "$UIN$", in one pass: a value that itself
// looks like a placeholder stays as it is.
std::u16string FillPlaceholders(std::u16string_view text,
                                std::initializer_list<Placeholder> placeholders);

}  // namespace velmo
