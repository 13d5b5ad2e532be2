/*
 * Checks that pictures whose headers claim a huge size are refused before memory for their pixels
 * is requested. Claiming makes a tiny picture and overwrites the size in its header; the result
 * goes through the bitmap, texture, picture file and icon paths. The allocation watch keeps the
 * largest buffer asked for since its last reset, so each round resets it, runs the loaders and
 * then compares. A valid picture is loaded in a test of its own to show that the watch sees real
 * requests.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/icon_file.h"
#include "platform/graphics/picture_decoder.h"
#include "platform/graphics/picture_loader.h"
#include "tests/platform/graphics/pixel_allocation_watch.h"
#include "tests/support/private_home.h"

namespace velmo::platform {
namespace {

struct Claim {
  int width;
  int height;
};

// Beyond the side, beyond the pixels, and a header that asks for 16 GiB (the most that JPEG can
// declare).
constexpr Claim kClaims[] = {{kMaxPictureSide + 1, 1}, {8193, 8193}, {65500, 65500}};

void PutBigEndian(std::string& bytes, size_t at, uint32_t value, int count) {
  // The highest byte goes first: with count 2, 0x1234 is shifted by 8 and then 0, giving 0x12,
  // 0x34. The bytes must already exist, as the string is not grown.
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (count - 1 - i)));
}

void PutLittleEndian(std::string& bytes, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (const char byte : bytes) {
    crc ^= static_cast<uint8_t>(byte);
    // 0 - (crc & 1) is all ones when the bit about to be shifted out is 1 and zero otherwise, so
    // the polynomial is applied only for a 1 without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

std::string Encode(const char* format, int width, int height) {
  GdkPixbuf* pixels = gdk_pixbuf_new(GDK_COLORSPACE_RGB, false, 8, width, height);
  gdk_pixbuf_fill(pixels, 0x336699FF);
  gchar* buffer = nullptr;
  gsize length = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixels, &buffer, &length, format, nullptr, nullptr));
  g_object_unref(pixels);
  // Copied by length, since the data holds zero bytes, and before GLib's buffer is freed.
  std::string bytes(buffer, length);
  g_free(buffer);
  return bytes;
}

// A small real picture whose header is made to claim another size.
std::string Claiming(std::string_view format, Claim claim) {
  if (format == "png") {
    std::string png = Encode("png", 2, 2);
    PutBigEndian(png, 16, claim.width, 4);
    PutBigEndian(png, 20, claim.height, 4);
    // The checksum covers the chunk's 4-byte type and 13 bytes of data, 17 bytes from offset 12.
    // It must follow both size changes, or the picture could be refused for a bad checksum instead
    // of its size.
    PutBigEndian(png, 29, Crc32(std::string_view(png).substr(12, 17)), 4);
    return png;
  }
  if (format == "jpeg") {
    std::string jpeg = Encode("jpeg", 8, 8);
    // Start of the baseline frame header. Two bytes of marker, two of length and one of precision
    // precede the height, which comes before the width.
    const size_t frame = jpeg.find("\xFF\xC0");
    PutBigEndian(jpeg, frame + 5, claim.height, 2);
    PutBigEndian(jpeg, frame + 7, claim.width, 2);
    return jpeg;
  }
  if (format == "ico") {
    // The picture inside says its own size; its height counts the mask's rows too.
    std::string ico = Encode("ico", 16, 16);
    // Skips the 6-byte file header and the single 16-byte directory entry.
    const size_t picture = 6 + 16;
    PutLittleEndian(ico, picture + 4, claim.width, 4);
    PutLittleEndian(ico, picture + 8, claim.height * 2, 4);
    return ico;
  }
  if (format == "bmp") {
    std::string bmp = Encode("bmp", 2, 2);
    PutLittleEndian(bmp, 18, claim.width, 4);
    PutLittleEndian(bmp, 22, claim.height, 4);
    return bmp;
  }
  // One frame of one pixel on a screen of the claimed size.
  std::string gif("GIF89a\0\0\0\0\x80\0\0\0\0\0\xFF\xFF\xFF,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 34);
  // Two bytes hold up to 65535, enough for the largest claim of 65500.
  PutLittleEndian(gif, 6, claim.width, 2);
  PutLittleEndian(gif, 8, claim.height, 2);
  return gif;
}

std::u16string WritePicture(const std::string& name, const std::string& bytes) {
  const auto path = test::GetHome() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return FromNativePath(path.native());
}

// Hands out a stream that owns the open file; Close releases both. The mode is ignored, as these
// tests only read.
DecoderStream* OpenForReading(const char* path, int) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  return new DecoderStream{
      .read = [](void* f, void* buffer,
                 size_t count) { return std::fread(buffer, 1, count, static_cast<FILE*>(f)); },
      .file = file};
}

void Close(DecoderStream* stream) {
  std::fclose(static_cast<FILE*>(stream->file));
  delete stream;
}

bool DecodesForATexture(const std::u16string& path) {
  SetDecoderStreamCallbacks(&OpenForReading, &Close);
  DecoderStream* stream = DecoderStreamOpen(ToNativePath(path).c_str(), 0);
  if (!stream) return false;
  PictureDecoder decoder(stream);
  const bool read = decoder.ReadImageInfo();
  // The result is taken first, because the decoder reads through this stream.
  DecoderStreamClose(stream);
  return read;
}

TEST(HostilePictures, AWholePictureIsSeenByTheWatch) {
  // Without this the test below could pass with a watch that sees nothing.
  const std::u16string path = WritePicture("fine.png", Encode("png", 300, 200));
  test::ResetPixelBufferWatch();
  EXPECT_TRUE(Bitmap::Load(path));
  // 300 * 200 * 3 is 180000 bytes; padding of rows or an alpha channel may make the real request
  // larger.
  EXPECT_GE(test::GetLargestPixelBufferAskedFor(), size_t{300} * 200 * 3);
  EXPECT_TRUE(DecodesForATexture(path));
}

TEST(HostilePictures, ASizeBeyondTheLimitsIsRefusedBeforeItsPixelsAreMade) {
  for (const char* format : {"png", "jpeg", "gif", "bmp", "ico"}) {
    for (const Claim claim : kClaims) {
      SCOPED_TRACE(std::string(format) + " " + std::to_string(claim.width) + " x " +
                   std::to_string(claim.height));
      const std::string bytes = Claiming(format, claim);
      const std::u16string path = WritePicture(std::string("claim.") + format, bytes);
      // Comes after Claiming, whose encoding makes pixel buffers of its own that would otherwise
      // count.
      test::ResetPixelBufferWatch();

      EXPECT_FALSE(Bitmap::Load(path));
      EXPECT_FALSE(Bitmap::Decode(bytes));
      EXPECT_FALSE(DecodesForATexture(path));
      EXPECT_FALSE(LoadPictureFile(path, {256, 256}));
      EXPECT_FALSE(WriteIconFile(path, path + u".ico"));
      // The icon loader refuses an entry whose picture disagrees with it before it says a size.
      const auto header = ReadPictureHeader(path);
      if (std::string_view(format) != "ico") {
        ASSERT_TRUE(header);
        EXPECT_EQ(header->width, claim.width);
        EXPECT_EQ(header->format, format);
      }

      // Less than even one row in three bytes a pixel would take.
      EXPECT_LT(test::GetLargestPixelBufferAskedFor(), size_t(claim.width) * 3);
    }
  }
}

}  // namespace
}  // namespace velmo::platform
