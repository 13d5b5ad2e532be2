/*
 * Sorts picture files into kinds by the endings of their names and derives the names of their
 * thumbnails. The functions look only at the text of a path and never at the disk.
 */
#include "webapp/wallpaper/picture_names.h"

#include <array>

#include "platform/base/files.h"
#include "platform/base/text.h"

namespace velmo {
namespace {

template <size_t N>
bool HasEnding(std::u16string_view path, const std::array<std::u16string_view, N>& endings) {
  const std::u16string name = platform::ToLowerCase(platform::GetFileName(path));
  for (std::u16string_view ending : endings) {
    // "a.jpg.jpg" is refused: ".jpg" is first found at 1, and 1 + 4 is not 9.
    const size_t at = name.find(ending);
    if (at != std::u16string::npos && at + ending.size() == name.size()) return true;
  }
  return false;
}

}  // namespace

bool IsStillPicture(std::u16string_view path) {
  return HasEnding(path, std::array<std::u16string_view, 4>{u".bmp", u".jpg", u".png", u".jpeg"});
}

bool IsAnimatedPicture(std::u16string_view path) {
  return HasEnding(path, std::array<std::u16string_view, 1>{u".gif"});
}

bool IsFlashPicture(std::u16string_view path) {
  return HasEnding(path, std::array<std::u16string_view, 1>{u".swf"});
}

bool IsThumbnail(std::u16string_view path) {
  // Case counts here, and the suffix may stand anywhere but at the start, so a bare "%Thumb%.jpg"
  // is no thumbnail.
  const size_t at = platform::GetFileName(path).find(kThumbnailSuffix);
  return at != std::u16string_view::npos && at >= 1;
}

std::u16string GetThumbnailPath(std::u16string_view picture) {
  const size_t name_at = picture.size() - platform::GetFileName(picture).size();
  const size_t dot = picture.rfind(u'.');
  // A dot in a folder's name must not cut the path: in "C:\a.b\pic" the dot is at 4 and the name
  // starts at 7, so the suffix goes on the end.
  const size_t stem_end = dot != std::u16string_view::npos && dot >= name_at ? dot : picture.size();
  return std::u16string(picture.substr(0, stem_end)).append(kThumbnailSuffix);
}

std::u16string_view GetExtension(std::u16string_view path) {
  const std::u16string_view name = platform::GetFileName(path);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot);
}

}  // namespace velmo
