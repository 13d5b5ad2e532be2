/*
 * Builds small pictures in memory, passes them through Bitmap's saving, loading, encoding,
 * decoding and scaling, and compares the pixel bytes that come out. Pixels are read as blue,
 * green, red, alpha, while Fill takes one 0xAARRGGBB number, so the expected arrays look reversed
 * beside the colours. Refusals show through the bitmap's conversion to bool, and BmpHeader
 * provides a claimed size without pixel data for them.
 */
#include "platform/graphics/bitmap.h"

#include <gmock/gmock.h>

#include <array>
#include <cstring>

#include "platform/base/files.h"
#include "tests/support/private_home.h"

namespace velmo::platform {
namespace {

using test::GetHome;
using test::WriteHomeFile;

std::array<uint8_t, 4> PixelAt(const Bitmap& bitmap, int x, int y) {
  std::array<uint8_t, 4> pixel;
  std::memcpy(pixel.data(), bitmap.Pixel(x, y), 4);
  return pixel;
}

// Every pixel differs, so a picture that comes back mirrored or shifted is caught.
Bitmap MakePattern(int width, int height) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = bitmap.Pixel(x, y);
      // The cast wraps: column 7 gives 280, stored as 24, which still differs from the other
      // columns of the 8 x 8 picture.
      pixel[0] = static_cast<uint8_t>(x * 40);
      pixel[1] = static_cast<uint8_t>(y * 40);
      pixel[2] = static_cast<uint8_t>(x * 7 + y * 13);
      // Full alpha, so that the colour bytes are valid as premultiplied values and BMP loses
      // nothing.
      pixel[3] = 255;
    }
  }
  return bitmap;
}

// The 54-byte header of an uncompressed 24-bit BMP file that states a size and holds no pixels.
std::string BmpHeader(int32_t width, int32_t height) {
  std::string header(54, '\0');
  auto put = [&](size_t at, uint32_t value) { std::memcpy(&header[at], &value, 4); };
  header[0] = 'B';
  header[1] = 'M';
  // File size and pixel offset are both 54, so the pixels would start exactly where the file ends.
  put(2, 54);
  put(10, 54);
  put(14, 40);
  put(18, static_cast<uint32_t>(width));
  put(22, static_cast<uint32_t>(height));
  header[26] = 1;
  header[28] = 24;
  return header;
}

TEST(Bitmap, KeepsPixelsThroughLosslessFiles) {
  const Bitmap picture = MakePattern(5, 3);
  for (PictureFormat format : {PictureFormat::kPng, PictureFormat::kBmp}) {
    // The name has no extension and serves both rounds, so Load has to recognise each format by
    // its content.
    const std::u16string path = (GetHome() / "picture").u16string();
    ASSERT_TRUE(picture.Save(path, format));
    const Bitmap loaded = Bitmap::Load(path);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded.size(), picture.size());
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(loaded, x, y), PixelAt(picture, x, y));
    }
  }
}

TEST(Bitmap, PremultipliesAndKeepsTransparency) {
  Bitmap picture(2, 1);
  picture.Fill(0x80FF0000);
  // Alpha 0x80 is 128, and red becomes 255 * 128 / 255 = 128.
  EXPECT_EQ(PixelAt(picture, 1, 0), (std::array<uint8_t, 4>{0, 0, 128, 128}));
  const std::optional<std::string> png = picture.Encode(PictureFormat::kPng);
  ASSERT_TRUE(png);
  const Bitmap decoded = Bitmap::Decode(*png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(PixelAt(decoded, 0, 0), PixelAt(picture, 0, 0));
}

TEST(Bitmap, WritesRealJpeg) {
  Bitmap picture(16, 16);
  picture.Fill(0xFF3080C0);
  const std::optional<std::string> jpeg = picture.Encode(PictureFormat::kJpeg, 95);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->substr(0, 3), "\xFF\xD8\xFF");
  // The wrong extension is deliberate: the format has to come from the bytes.
  const std::u16string path = WriteHomeFile("a.png", *jpeg).u16string();
  EXPECT_EQ(ReadPictureHeader(path)->format, "jpeg");
  const Bitmap loaded = Bitmap::Load(path);
  ASSERT_TRUE(loaded);
  const auto pixel = PixelAt(loaded, 8, 8);
  // JPEG is lossy, so each colour may be off by 3.
  EXPECT_NEAR(pixel[0], 0xC0, 3);
  EXPECT_NEAR(pixel[1], 0x80, 3);
  EXPECT_NEAR(pixel[2], 0x30, 3);
  EXPECT_EQ(pixel[3], 255);
}

TEST(Bitmap, RefusesAnAbsurdSizeFromTheHeader) {
  const std::u16string huge = WriteHomeFile("huge.bmp", BmpHeader(20000, 20000)).u16string();
  ASSERT_TRUE(ReadPictureHeader(huge));
  EXPECT_EQ(ReadPictureHeader(huge)->width, 20000);
  EXPECT_FALSE(Bitmap::Load(huge));
  // The extra mebibyte is still far short of the 1.2 billion bytes that 20000 x 20000 pixels of
  // three bytes need.
  EXPECT_FALSE(Bitmap::Decode(BmpHeader(20000, 20000) + std::string(1 << 20, '\0')));
  EXPECT_FALSE(Bitmap(kMaxPictureSide + 1, 1));
  EXPECT_FALSE(Bitmap(0, 5));
}

TEST(Bitmap, RefusesWhatIsNoPicture) {
  const std::u16string text = WriteHomeFile("notes.jpg", "not a picture at all").u16string();
  EXPECT_FALSE(ReadPictureHeader(text));
  EXPECT_FALSE(Bitmap::Load(text));
  EXPECT_FALSE(Bitmap::Load((GetHome() / "missing.png").u16string()));
  EXPECT_FALSE(Bitmap::Decode("\x89PNG\r\n\x1a\n broken"));
}

TEST(Bitmap, ScalesAPartIntoAnother) {
  // Left half red, right half blue; the right half alone, scaled up, is blue to its edges.
  Bitmap source(4, 2);
  source.Fill(0xFFFF0000);
  for (int y = 0; y < 2; ++y) {
    for (int x = 2; x < 4; ++x) std::memcpy(source.Pixel(x, y), "\xFF\x00\x00\xFF", 4);
  }
  Bitmap target(10, 6);
  target.Fill(0xFF00FF00);
  // Right and bottom lie outside a rectangle, so this covers columns 2 to 7 and rows 1 to 4.
  // Sampling source column 1 by mistake would mix red into column 2.
  target.DrawScaled(source, {2, 0, 4, 2}, {2, 1, 8, 5});
  EXPECT_EQ(PixelAt(target, 2, 1), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(target, 7, 4), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(target, 1, 1), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(target, 8, 4), (std::array<uint8_t, 4>{0, 255, 0, 255}));

  const Bitmap small = MakePattern(8, 8).Scaled(3, 2);
  EXPECT_EQ(small.size(), (Size{3, 2}));
  EXPECT_EQ(small.Pixel(0, 0)[3], 255);
}

}  // namespace
}  // namespace velmo::platform
