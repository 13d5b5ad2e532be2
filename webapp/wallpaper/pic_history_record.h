#pragma once

// One wallpaper of the history as the history files hold it: 1068 bytes, little-endian.
//
//   offset  size  field
//        0     4  id          the store picture id; 0 for local pictures, -1 for the default one
//        4   522  folder      UTF-16, at most 260 units and a terminating zero, the rest zero
//      526     2  padding
//      528     4  imageType   1 still pictures, 3 an animated wallpaper with its thumbnail
//      532   522  name        as folder
//     1054     2  padding
//     1056     4  repeatType  how the pictures are arranged on the desktop
//     1060     4  interval    between pictures, in milliseconds
//     1064     4  used        1 for a slot in use, else 0

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

struct PicHistoryRecord {
  static constexpr size_t kSize = 1068;
  static constexpr size_t kMaxText = 260;

  // The record of a free slot.
  static PicHistoryRecord Empty() { return {}; }
  // What a slot holds after the slots behind it moved up.
  static PicHistoryRecord Zero() {
    return {.imageType = 0, .repeatType = 0, .interval = 0, .used = 0};
  }

  // Nothing unless the bytes are one whole record whose texts end within their fields and whose
  // used flag is 0 or 1.
  static std::optional<PicHistoryRecord> FromBytes(std::string_view bytes);
  std::string ToBytes() const;

  bool IsUsed() const { return used != 0; }

  uint32_t id = 0;
  std::u16string folder;  // Cut to kMaxText units when written.
  uint32_t imageType = 1;
  std::u16string name;
  uint32_t repeatType = 1;
  uint32_t interval = 900;
  uint32_t used = 0;

  friend bool operator==(const PicHistoryRecord&, const PicHistoryRecord&) = default;
};

}  // namespace velmo
