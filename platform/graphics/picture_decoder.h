#pragma once

// Reads picture files, still or animated, in the formats that PictureLoader takes (PNG, JPEG, GIF,
// BMP and icon files), through a file stream that the caller's callbacks open. A PNG may also
// carry how it wants to be drawn, in text chunks:
//
//   velmo-mode     "stretch", "nine-grid" or "centered"
//   velmo-margins  "left,top,right,bottom"
//   velmo-key      "#rrggbb", the colour that stands for transparency
//   velmo-slices   "left,top,right,bottom;..." the parts that may be drawn one at a time

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/graphics/picture_limits.h"
#include "platform/graphics/texture.h"

namespace velmo::platform {

// An open file. Whoever opens it fills in the functions, which receive `file` first.
struct DecoderStream {
  size_t (*read)(void* file, void* buffer, size_t count) = nullptr;
  size_t (*write)(void* file, const void* buffer, size_t count) = nullptr;
  int64_t (*tell)(void* file) = nullptr;
  int (*seek)(void* file, int64_t offset, int origin) = nullptr;  // 0 on success.
  int (*eof)(void* file) = nullptr;                               // Non-zero at the end.
  void* file = nullptr;
};

// `mode` & 7 picks the access: 0 read, 1 write, 2 append, 3 read and write, 4 write and read,
// 5 append and read, 6 and 7 read. The opener gives null when the file cannot be opened.
using DecoderStreamOpener = DecoderStream* (*)(const char* utf8_path, int mode);
using DecoderStreamCloser = void (*)(DecoderStream* stream);

// Process-wide; set once, before the first picture is read.
void SetDecoderStreamCallbacks(DecoderStreamOpener open, DecoderStreamCloser close);
bool HasDecoderStreamCallbacks();
// Null without callbacks.
DecoderStream* DecoderStreamOpen(const char* utf8_path, int mode);
void DecoderStreamClose(DecoderStream* stream);

// What a picture says about itself.
struct PictureInfo {
  static constexpr uint16_t kTransparentColor = 2;

  TextureMode mode;
  uint16_t kind = 0;  // kTransparentColor when it names one.
  uint8_t key_red = 0;
  uint8_t key_green = 0;
  uint8_t key_blue = 0;
  std::vector<Rect> slices;
};

// The most frames kept of an animation.
inline constexpr size_t kMaxPictureFrames = 256;

class PictureDecoder {
 public:
  // The stream stays the caller's, and must outlive ReadImageInfo.
  explicit PictureDecoder(DecoderStream* stream);
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  // Reads the whole file, at most kMaxPictureFileBytes of it. False for no picture, a damaged one,
  // or one that declares a size beyond the limits, which is refused before its pixels are made.
  bool ReadImageInfo();

  int width() const;
  int height() const;
  // Null when the picture says nothing about itself.
  const PictureInfo* info() const;
  size_t frame_count() const;
  // How long a frame of an animation stays; 0 for a still picture.
  int frame_delay_ms(size_t index) const;

  // Writes the frame as 32-bit pixels, blue, green, red and alpha, not premultiplied.
  bool ReadImageFrame(size_t index, uint8_t* pixels, int pitch) const;

 private:
  struct Picture;

  DecoderStream* stream_;
  std::unique_ptr<Picture> picture_;
};

}  // namespace velmo::platform
