#pragma once

// What the wallpaper store makes of a picture file from its name.

#include <string>
#include <string_view>

namespace velmo {

// By the file name's ending, in any case. The first occurrence of the ending must end the name.
bool IsStillPicture(std::u16string_view path);     // ".bmp", ".jpg", ".png", ".jpeg"
bool IsAnimatedPicture(std::u16string_view path);  // ".gif"
bool IsFlashPicture(std::u16string_view path);     // ".swf"

// A thumbnail is named for its picture: "3.png" has "3%Thumb%.jpg".
inline constexpr std::u16string_view kThumbnailSuffix = u"%Thumb%.jpg";
bool IsThumbnail(std::u16string_view path);
std::u16string GetThumbnailPath(std::u16string_view picture);

// The text from the file name's last ".", or nothing.
std::u16string_view GetExtension(std::u16string_view path);

}  // namespace velmo
