#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/bitmap.h"

namespace velmo::test {

// A picture of one colour, given as 0xRRGGBB, written in the home folder; its path.
std::u16string WritePicture(std::string_view name, int width, int height, uint32_t rgb,
                            platform::PictureFormat format = platform::PictureFormat::kPng);

// Blue, green and red of a pixel.
struct Colour {
  int blue, green, red;
  friend bool operator==(const Colour&, const Colour&) = default;
};
Colour ColourAt(const platform::Bitmap& bitmap, int x, int y);
void SetColour(platform::Bitmap& bitmap, int x, int y, Colour colour);

}  // namespace velmo::test
