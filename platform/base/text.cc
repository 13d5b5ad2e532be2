#include "platform/base/text.h"

#include <glib.h>

#include <algorithm>

#include "platform/base/glib_ptr.h"

namespace velmo::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char16_t kHighSurrogates = 0xD800;
constexpr char16_t kLowSurrogates = 0xDC00;
constexpr int kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = (1 << kSurrogateBits) - 1;

bool IsHighSurrogate(char32_t unit) { return (unit & ~kSurrogateMask) == kHighSurrogates; }
bool IsLowSurrogate(char32_t unit) { return (unit & ~kSurrogateMask) == kLowSurrogates; }

char32_t TakeCharacter(std::string_view& text) {
  char32_t character = static_cast<unsigned char>(text.front());
  size_t length = 1;
  if (character >= 0x80) {
    character = g_utf8_get_char_validated(text.data(), std::ssize(text));
    if (!g_unichar_validate(character)) {
      character = kReplacement;
    } else {
      length = g_unichar_to_utf8(character, nullptr);
    }
  }
  text.remove_prefix(length);
  return character;
}

char32_t TakeCharacter(std::u16string_view& text) {
  const char32_t first = text.front();
  text.remove_prefix(1);
  if (IsHighSurrogate(first) && !text.empty() && IsLowSurrogate(text.front())) {
    const char32_t second = text.front();
    text.remove_prefix(1);
    return kFirstSupplementary + ((first & kSurrogateMask) << kSurrogateBits) +
           (second & kSurrogateMask);
  }
  return IsHighSurrogate(first) || IsLowSurrogate(first) ? kReplacement : first;
}

char16_t ToLower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit + u'a' - u'A' : unit; }

}  // namespace

// GLib's own converters stop at a zero unit and refuse a whole text for one bad sequence.
std::u16string Utf8ToWide(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    if (character < kFirstSupplementary) {
      wide += static_cast<char16_t>(character);
    } else {
      wide += kHighSurrogates | ((character - kFirstSupplementary) >> kSurrogateBits);
      wide += kLowSurrogates | (character & kSurrogateMask);
    }
  }
  return wide;
}

std::string WideToUtf8(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  while (!text.empty()) {
    char bytes[6];
    narrow.append(bytes, g_unichar_to_utf8(TakeCharacter(text), bytes));
  }
  return narrow;
}

std::string ConvertCharset(std::string_view text, const char* from, const char* to) {
  if (text.empty()) return {};
  gsize length = 0;
  const GCharPtr converted(
      g_convert(text.data(), std::ssize(text), to, from, nullptr, &length, nullptr));
  return converted ? std::string(converted.get(), length) : std::string();
}

uint64_t ParseDecimal(std::u16string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(u" \t\n\v\f\r"), text.size()));
  const bool negative = text.starts_with(u'-');
  if (negative || text.starts_with(u'+')) text.remove_prefix(1);

  uint64_t value = 0;
  for (const char16_t digit : text.substr(0, text.find_first_not_of(u"0123456789"))) {
    value = value * 10 + (digit - u'0');
  }
  return negative ? -value : value;
}

std::u16string ToLowerCase(std::u16string_view text) {
  std::u16string lower(text);
  std::ranges::transform(lower, lower.begin(), ToLower);
  return lower;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return std::ranges::equal(a, b, {}, ToLower, ToLower);
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to) {
  std::u16string result;
  for (size_t found; !from.empty() && (found = text.find(from)) != text.npos;) {
    result.append(text.substr(0, found)).append(to);
    text.remove_prefix(found + from.size());
  }
  return result.append(text);
}

std::vector<std::u16string> SplitText(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string> pieces;
  while (!text.empty()) {
    const std::u16string_view piece = text.substr(0, text.find(separator));
    if (!piece.empty()) pieces.emplace_back(piece);
    text.remove_prefix(std::min(piece.size() + 1, text.size()));
  }
  return pieces;
}

std::u16string_view CutText(std::u16string_view text, size_t max_units) {
  if (text.size() <= max_units) return text;
  const bool splits_pair = max_units > 0 && IsHighSurrogate(text[max_units - 1]);
  return text.substr(0, splits_pair ? max_units - 1 : max_units);
}

}  // namespace velmo::platform
