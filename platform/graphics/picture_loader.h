#pragma once

// Turns the bytes of a picture file into pixels, holding every picture to the limits of
// picture_limits.h before its pixels are made.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/base/glib_ptr.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture_limits.h"

namespace velmo::platform {

// Takes the formats that the runtime draws: PNG, JPEG, GIF, BMP and icon files. Their loaders tell
// the size that a picture declares before they make any pixels, and there a size beyond the limits
// ends the load. Other formats are not taken at all, since a loader that does not tell would make
// the pixels of whatever size its header claims.
class PictureLoader {
 public:
  enum class Purpose {
    kPixels,      // The whole picture.
    kHeaderOnly,  // Its declared size and format; no pixels are made.
  };

  // A `fit` that is not empty is a box that the picture is shrunk into, keeping its proportions.
  explicit PictureLoader(Purpose purpose = Purpose::kPixels, Size fit = {});
  ~PictureLoader();
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  // False once the load is over: refused, damaged, or (for a header) the header has been read.
  bool Write(std::string_view bytes);
  // True when a whole picture was read, or, for a header, when the header was.
  bool Finish();

  const std::optional<PictureHeader>& header() const { return header_; }
  // After a successful Finish of a load of pixels.
  GdkPixbufAnimation* animation() const;

 private:
  bool Begin();
  bool WriteToLoader(std::string_view bytes);
  static void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, void* data);

  const Purpose purpose_;
  const Size fit_;
  GObjectPtr<GdkPixbufLoader> loader_;
  std::string start_;  // The first bytes, kept until they tell the format.
  std::optional<PictureHeader> header_;
  size_t total_ = 0;
  bool refused_ = false;
  bool failed_ = false;
  bool finished_ = false;
};

// The first frame, turned as its orientation tag says; null for no picture or a refused one.
GObjectPtr<GdkPixbuf> DecodePicture(std::string_view bytes, Size fit = {});
// Reads only a regular file, at most kMaxPictureFileBytes of it.
GObjectPtr<GdkPixbuf> LoadPictureFile(std::u16string_view path, Size fit = {});

}  // namespace velmo::platform
