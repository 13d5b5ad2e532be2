#pragma once

// Window icons kept as ".ico" files beside the pictures they were made from.

#include <string>
#include <string_view>

namespace velmo::platform {

// The icon file for a picture: its path up to the last "." of the file name, then ".ico".
std::u16string GetIconPathFor(std::u16string_view picture_path);

// True when the file is an icon file with at least one picture in it.
bool IsIconFile(std::u16string_view path);

// Writes the picture, shrunk to fit 256 x 256, as a one-picture icon file. False when the picture
// cannot be read or is too big, or the file cannot be written.
bool WriteIconFile(std::u16string_view picture_path, std::u16string_view icon_path);

}  // namespace velmo::platform
