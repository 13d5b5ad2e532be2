#include "webapp/common/url_helpers.h"

#include <algorithm>
#include <optional>

#include "platform/base/url.h"
#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool IsLetterOrDigit(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9');
}

std::string Encode(std::string_view text, std::string_view kept_marks) {
  std::string encoded;
  for (const char byte : text) {
    if (IsLetterOrDigit(byte) || kept_marks.find(byte) != kept_marks.npos) {
      encoded += byte;
    } else {
      const auto value = static_cast<unsigned char>(byte);
      encoded += {'%', kHexDigits[value / 16], kHexDigits[value % 16]};
    }
  }
  return encoded;
}

std::optional<int> GetHexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return std::nullopt;
}

// The byte that the text's first three characters stand for, when they are "%XX".
std::optional<char> GetEscapedByte(std::string_view text) {
  if (text.size() < 3 || text[0] != '%') return std::nullopt;
  const auto high = GetHexValue(text[1]);
  const auto low = GetHexValue(text[2]);
  return high && low ? std::optional(static_cast<char>(*high * 16 + *low)) : std::nullopt;
}

}  // namespace

std::string UrlEncode(std::string_view text) { return Encode(text, "~!*()'"); }

std::string PercentEncode(std::string_view text) { return Encode(text, "~!*()"); }

std::u16string EncodeUriComponent(std::u16string_view text) {
  return Utf8ToWide(PercentEncode(WideToUtf8(text)));
}

// Works on the bytes themselves, so that raw UTF-8 text passes through whole beside the escapes.
std::string UrlDecode(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (const auto byte = GetEscapedByte(text.substr(i))) {
      decoded += *byte;
      i += 2;
    } else {
      decoded += text[i] == '+' ? ' ' : text[i];
    }
  }
  return decoded;
}

bool IsUrlInDomain(std::u16string_view domain, std::u16string_view url) {
  const std::u16string host = platform::GetWebHost(url);
  return !host.empty() && (u'.' + host).ends_with(u'.' + platform::ToLowerCase(domain));
}

bool IsUrlInDomains(platform::Setting domains, std::u16string_view url) {
  return std::ranges::any_of(platform::GetSettingList(domains),
                             [&](const auto& domain) { return IsUrlInDomain(domain, url); });
}

}  // namespace velmo
