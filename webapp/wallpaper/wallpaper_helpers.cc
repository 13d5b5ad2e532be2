#include "webapp/wallpaper/wallpaper_helpers.h"

#include <optional>

#include "platform/base/files.h"
#include "platform/base/text.h"

namespace velmo {
namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kGbk[] = "CP936";
constexpr char kUtf8[] = "UTF-8";

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t at = 0; at < bytes.size(); at += 3) {
    const size_t left = bytes.size() - at;
    const auto byte = [&](size_t i) -> uint32_t {
      return i < left ? static_cast<uint8_t>(bytes[at + i]) : 0;
    };
    const uint32_t group = byte(0) << 16 | byte(1) << 8 | byte(2);
    text += kBase64Alphabet[group >> 18 & 63];
    text += kBase64Alphabet[group >> 12 & 63];
    text += left > 1 ? kBase64Alphabet[group >> 6 & 63] : '=';
    text += left > 2 ? kBase64Alphabet[group & 63] : '=';
  }
  return text;
}

std::string FileToBase64(std::u16string_view path) {
  const std::optional<std::string> content = platform::ReadFile(path);
  return content ? Base64Encode(*content) : std::string();
}

std::u16string GbkToWide(std::string_view text) {
  const std::string utf8 = platform::ConvertCharset(text, kGbk, kUtf8);
  return utf8.empty() ? std::u16string() : platform::Utf8ToWide(utf8);
}

std::string WideToGbk(std::u16string_view text) {
  return platform::ConvertCharset(platform::WideToUtf8(text), kUtf8, kGbk);
}

std::string UintToString(uint32_t number) { return std::to_string(number); }

}  // namespace velmo
