#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::platform {

// For the few places where a missing text differs from an empty one.
using OptionalText = std::optional<std::u16string_view>;

// Invalid sequences and lone surrogates become U+FFFD.
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);

// The ANSI code page is UTF-8.
inline std::u16string AnsiToWide(std::string_view text) { return Utf8ToWide(text); }

// Converts between two character sets, such as "CP936" and "UTF-8". Empty when that fails.
std::string ConvertCharset(std::string_view text, const char* from, const char* to);

template <std::integral T>
std::u16string NumberToWide(T number) {
  return Utf8ToWide(std::to_string(number));
}

// Skips white space, takes a sign, and reads digits up to the first other character; no digits give
// 0. The value wraps around, so a cast to a narrower type gives that type's bit pattern.
uint64_t ParseDecimal(std::u16string_view text);

// Only ASCII letters have a case here.
std::u16string ToLowerCase(std::u16string_view text);
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

// The search goes on behind each replacement.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to);

// The non-empty pieces between the separators.
std::vector<std::u16string> SplitText(std::u16string_view text, char16_t separator);

// At most `max_units` units of the text, never ending in half a surrogate pair.
std::u16string_view CutText(std::u16string_view text, size_t max_units);

}  // namespace velmo::platform
