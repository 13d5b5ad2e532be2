#pragma once

// Still pictures in memory, and the picture files they come from and go to.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/graphics/picture_limits.h"

namespace velmo::platform {

enum class PictureFormat { kJpeg, kPng, kBmp };

struct PictureHeader {
  int width = 0;
  int height = 0;
  std::string format;  // "png", "jpeg", "gif", "bmp" or "ico".
};

// Reads no more of the file than its header, and only of a regular file. Nothing for a file that
// is no picture of a format that is taken (see PictureLoader).
std::optional<PictureHeader> ReadPictureHeader(std::u16string_view path);

// A picture of four bytes a pixel: blue, green, red and alpha, the colours premultiplied by alpha,
// rows from the top, each `stride()` bytes long. That is cairo's ARGB32 on a little-endian machine,
// so a canvas can draw it as it is. An empty bitmap has no pixels.
class Bitmap {
 public:
  static constexpr int kBytesPerPixel = 4;

  Bitmap() = default;
  // Transparent black. Empty when a side is not positive or the size is beyond the limits.
  Bitmap(int width, int height);
  Bitmap(Bitmap&&) noexcept = default;
  Bitmap& operator=(Bitmap&&) noexcept = default;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // The first frame of the picture in a file or in memory, turned as its orientation tag says.
  // Empty when it is no picture, or one beyond the limits, which is refused before its pixels are
  // made. Only a regular file is read.
  static Bitmap Load(std::u16string_view path);
  static Bitmap Decode(std::string_view bytes);

  explicit operator bool() const { return pixels_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  Size size() const { return {width_, height_}; }
  size_t stride() const { return static_cast<size_t>(width_) * kBytesPerPixel; }

  uint8_t* Row(int y) { return pixels_.get() + y * stride(); }
  const uint8_t* Row(int y) const { return pixels_.get() + y * stride(); }
  uint8_t* Pixel(int x, int y) { return Row(y) + x * kBytesPerPixel; }
  const uint8_t* Pixel(int x, int y) const { return Row(y) + x * kBytesPerPixel; }

  // Sets every pixel to a colour given as 0xAARRGGBB, not premultiplied.
  void Fill(uint32_t argb);

  // Draws the part `from` of the source into the part `to` of this picture, scaled smoothly to
  // fit, over what is there. Parts outside either picture are clipped.
  void DrawScaled(const Bitmap& source, const Rect& from, const Rect& to);

  // The whole picture drawn into a new one of the given size.
  Bitmap Scaled(int width, int height) const;

  // A JPEG has no alpha: it shows the picture over black. The quality is 1 to 100.
  std::optional<std::string> Encode(PictureFormat format, int jpeg_quality = 90) const;
  // Replaces the file atomically, so a reader finds the old picture or the new one.
  bool Save(std::u16string_view path, PictureFormat format, int jpeg_quality = 90) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<uint8_t[]> pixels_;
};

}  // namespace velmo::platform
