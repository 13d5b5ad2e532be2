#pragma once

// The five looks that the wallpaper store can give a picture before it becomes a wallpaper. Each
// writes a filtered JPEG copy into the output folder and gives its path.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/graphics/bitmap.h"

namespace velmo {

class PicFilter {
 public:
  // By the page's "beautifyType".
  enum class Kind { kLomo = 0, kClassicLomo = 1, kBright = 2, kGray = 3, kSun = 4 };
  static std::optional<Kind> KindOf(int beautify_type);

  // Creates the folder when it is missing.
  void SetOutputFolder(std::u16string_view folder);
  // Where "FilterResource\" and its masks lie; the skin folder unless set.
  void SetResourceFolder(std::u16string_view folder) { resource_folder_ = folder; }

  // The copy is the output folder, the filter's prefix and the input's file name, in JPEG whatever
  // its name says. Empty, and no copy made, when the input is no picture or a mask is missing.
  std::u16string Apply(Kind kind, std::u16string_view input) const;

  std::u16string Lomo(std::u16string_view input) const { return Apply(Kind::kLomo, input); }
  std::u16string ClassicLomo(std::u16string_view input) const {
    return Apply(Kind::kClassicLomo, input);
  }
  std::u16string Bright(std::u16string_view input) const { return Apply(Kind::kBright, input); }
  std::u16string Gray(std::u16string_view input) const { return Apply(Kind::kGray, input); }
  std::u16string Sun(std::u16string_view input) const { return Apply(Kind::kSun, input); }

 private:
  std::u16string output_folder_;
  std::u16string resource_folder_;
};

// The names of the masks that a filter blends with, below the resource folder.
std::span<const std::u16string_view> GetFilterMasks(PicFilter::Kind kind);

// Filters the picture in place with the masks, given in the order above and stretched smoothly to
// the picture's size. The pixel in the top right corner is left as it is.
void FilterPixels(PicFilter::Kind kind, platform::Bitmap& picture,
                  std::span<const platform::Bitmap> masks);

}  // namespace velmo
