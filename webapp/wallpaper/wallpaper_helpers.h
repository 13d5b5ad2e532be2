#pragma once

// Small functions that the wallpaper store's parts share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

// RFC 4648 with "=" padding.
std::string Base64Encode(std::string_view bytes);
// Empty when the file cannot be read whole.
std::string FileToBase64(std::u16string_view path);

// Code page 936. Empty when the text does not convert.
std::u16string GbkToWide(std::string_view text);
std::string WideToGbk(std::u16string_view text);

std::string UintToString(uint32_t number);

}  // namespace velmo
