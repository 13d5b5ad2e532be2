#pragma once

// What the runtime takes of a picture from outside: a page, an app's information, a server or the
// disk.

#include <cstddef>
#include <cstdint>

namespace velmo::platform {

// A picture that declares more than these is refused before any pixel memory is made. They are the
// most that a texture, a canvas or a bitmap can hold, so a larger picture could not be drawn or
// filtered anyway: a side of 16384 and 64 million pixels, 256 MiB at four bytes a pixel. That holds
// every photograph of today's cameras, yet keeps a hostile header of 65535 x 65535 (16 GiB) out.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{8192} * 8192;

// The most bytes read of one picture, whether from a file or from memory: a picture four times as
// large as the biggest uncompressed one of its limits would hold is no picture worth showing.
inline constexpr size_t kMaxPictureFileBytes = size_t{64} << 20;

inline bool IsPictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

}  // namespace velmo::platform
