/*
 * Makes single-colour picture files for the wallpaper tests and reads or sets single pixels, whose
 * bytes lie in the order blue, green, red, alpha.
 */
#include "tests/webapp/wallpaper/picture_files.h"

#include <gtest/gtest.h>

#include "tests/support/private_home.h"

namespace velmo::test {

std::u16string WritePicture(std::string_view name, int width, int height, uint32_t rgb,
                            platform::PictureFormat format) {
  platform::Bitmap picture(width, height);
  // Callers give no alpha, so it is set to opaque here: 0x3366CC becomes 0xFF3366CC.
  picture.Fill(0xFF000000 | rgb);
  const std::optional<std::string> bytes = picture.Encode(format, 100);
  EXPECT_TRUE(bytes);
  // If encoding fails, an empty file is still written.
  return WriteHomeFile(std::string(name), bytes.value_or("")).u16string();
}

Colour ColourAt(const platform::Bitmap& bitmap, int x, int y) {
  const uint8_t* pixel = bitmap.Pixel(x, y);
  return {pixel[0], pixel[1], pixel[2]};
}

void SetColour(platform::Bitmap& bitmap, int x, int y, Colour colour) {
  uint8_t* pixel = bitmap.Pixel(x, y);
  pixel[0] = static_cast<uint8_t>(colour.blue);
  pixel[1] = static_cast<uint8_t>(colour.green);
  pixel[2] = static_cast<uint8_t>(colour.red);
  pixel[3] = 255;
}

}  // namespace velmo::test
