#pragma once

#include <cstdint>

namespace velmo::platform {

// What textures and canvases are filled and blended with: alpha in the top byte, then red, green
// and blue. Opaque white is 0xFFFFFFFF; 0 is fully transparent.
using Argb = uint32_t;

constexpr Argb MakeArgb(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
  return Argb{alpha} << 24 | Argb{red} << 16 | Argb{green} << 8 | blue;
}
constexpr uint8_t AlphaOf(Argb color) { return color >> 24; }
constexpr uint8_t RedOf(Argb color) { return color >> 16; }
constexpr uint8_t GreenOf(Argb color) { return color >> 8; }
constexpr uint8_t BlueOf(Argb color) { return color; }

// Text is always opaque, and its colours are written the other way round: 0x00BBGGRR, so that
// 0x333333 is a dark grey and 0x0000FF red.
using TextColor = uint32_t;

constexpr Argb TextColorToArgb(TextColor color) {
  return MakeArgb(255, color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
}

}  // namespace velmo::platform
