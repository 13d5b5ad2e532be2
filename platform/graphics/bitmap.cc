#include "platform/graphics/bitmap.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>

#include "platform/base/files.h"
#include "platform/base/glib_ptr.h"
#include "platform/base/log.h"
#include "platform/graphics/picture_loader.h"

namespace velmo::platform {
namespace {

using PixbufPtr = GObjectPtr<GdkPixbuf>;
using SurfacePtr = Owned<cairo_surface_t, cairo_surface_destroy>;
using CairoPtr = Owned<cairo_t, cairo_destroy>;

uint8_t Premultiply(uint8_t colour, uint8_t alpha) {
  // Rounds to nearest, as cairo does.
  unsigned product = colour * alpha + 128;
  return static_cast<uint8_t>((product + (product >> 8)) >> 8);
}

uint8_t Unpremultiply(uint8_t colour, uint8_t alpha) {
  if (alpha == 0) return 0;
  return static_cast<uint8_t>(std::min(255u, (colour * 255u + alpha / 2u) / alpha));
}

Bitmap FromPixbuf(GdkPixbuf* pixbuf) {
  if (!pixbuf || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
    return {};
  }
  Bitmap bitmap(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
  if (!bitmap) return bitmap;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool has_alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < bitmap.height(); ++y) {
    const guint8* from = pixels + static_cast<ptrdiff_t>(y) * rowstride;
    uint8_t* to = bitmap.Row(y);
    for (int x = 0; x < bitmap.width(); ++x, from += channels, to += 4) {
      const uint8_t alpha = has_alpha ? from[3] : 255;
      if (alpha == 255) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      } else {
        to[0] = Premultiply(from[2], alpha);
        to[1] = Premultiply(from[1], alpha);
        to[2] = Premultiply(from[0], alpha);
      }
      to[3] = alpha;
    }
  }
  return bitmap;
}

PixbufPtr ToPixbuf(const Bitmap& bitmap, bool with_alpha) {
  PixbufPtr pixbuf(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, with_alpha, 8, bitmap.width(), bitmap.height()));
  if (!pixbuf) return pixbuf;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  const int rowstride = gdk_pixbuf_get_rowstride(pixbuf.get());
  guint8* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  for (int y = 0; y < bitmap.height(); ++y) {
    const uint8_t* from = bitmap.Row(y);
    guint8* to = pixels + static_cast<ptrdiff_t>(y) * rowstride;
    for (int x = 0; x < bitmap.width(); ++x, from += 4, to += channels) {
      if (with_alpha) {
        const uint8_t alpha = from[3];
        to[0] = Unpremultiply(from[2], alpha);
        to[1] = Unpremultiply(from[1], alpha);
        to[2] = Unpremultiply(from[0], alpha);
        to[3] = alpha;
      } else {
        // Premultiplied colours are the picture shown over black.
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
  }
  return pixbuf;
}

// A cairo view of the bitmap's own pixels; the bitmap must outlive it.
SurfacePtr WrapInSurface(const Bitmap& bitmap) {
  auto* pixels = const_cast<uint8_t*>(bitmap.Row(0));
  return SurfacePtr(cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, bitmap.width(),
                                                        bitmap.height(),
                                                        static_cast<int>(bitmap.stride())));
}

}  // namespace

Bitmap::Bitmap(int width, int height) {
  if (!IsPictureSizeAllowed(width, height)) return;
  const size_t bytes = static_cast<size_t>(width) * height * kBytesPerPixel;
  pixels_.reset(new (std::nothrow) uint8_t[bytes]);
  if (!pixels_) return;
  std::memset(pixels_.get(), 0, bytes);
  width_ = width;
  height_ = height;
}

Bitmap Bitmap::Load(std::u16string_view path) {
  const PixbufPtr pixbuf = LoadPictureFile(path);
  return FromPixbuf(pixbuf.get());
}

Bitmap Bitmap::Decode(std::string_view bytes) {
  const PixbufPtr pixbuf = DecodePicture(bytes);
  return FromPixbuf(pixbuf.get());
}

void Bitmap::Fill(uint32_t argb) {
  const auto alpha = static_cast<uint8_t>(argb >> 24);
  const uint8_t pixel[4] = {Premultiply(static_cast<uint8_t>(argb), alpha),
                            Premultiply(static_cast<uint8_t>(argb >> 8), alpha),
                            Premultiply(static_cast<uint8_t>(argb >> 16), alpha), alpha};
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = Row(y);
    for (int x = 0; x < width_; ++x) std::memcpy(row + x * kBytesPerPixel, pixel, 4);
  }
}

void Bitmap::DrawScaled(const Bitmap& source, const Rect& from, const Rect& to) {
  if (!*this || !source || from.IsEmpty() || to.IsEmpty()) return;
  SurfacePtr target_surface = WrapInSurface(*this);
  const Rect part = from.Intersect(Rect::At({}, source.size()));
  if (part.IsEmpty()) return;
  SurfacePtr whole_source = WrapInSurface(source);
  // Smooth scaling looks at neighbours; those beyond the part must not bleed in.
  SurfacePtr source_surface(cairo_surface_create_for_rectangle(
      whole_source.get(), part.left, part.top, part.width(), part.height()));
  CairoPtr cairo(cairo_create(target_surface.get()));
  cairo_rectangle(cairo.get(), to.left, to.top, to.width(), to.height());
  cairo_clip(cairo.get());
  cairo_translate(cairo.get(), to.left, to.top);
  cairo_scale(cairo.get(), static_cast<double>(to.width()) / from.width(),
              static_cast<double>(to.height()) / from.height());
  cairo_set_source_surface(cairo.get(), source_surface.get(), part.left - from.left,
                           part.top - from.top);
  cairo_pattern_t* pattern = cairo_get_source(cairo.get());
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  // Without it the edge pixels blend with the transparency beyond them. The clip keeps the padding
  // out of the rest of the target.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_paint(cairo.get());
  cairo_surface_flush(target_surface.get());
}

Bitmap Bitmap::Scaled(int width, int height) const {
  Bitmap scaled(width, height);
  if (scaled && *this) {
    scaled.DrawScaled(*this, Rect::At({}, size()), Rect::At({}, scaled.size()));
  }
  return scaled;
}

std::optional<std::string> Bitmap::Encode(PictureFormat format, int jpeg_quality) const {
  if (!*this) return std::nullopt;
  const bool with_alpha = format == PictureFormat::kPng;
  PixbufPtr pixbuf = ToPixbuf(*this, with_alpha);
  if (!pixbuf) return std::nullopt;
  gchar* buffer = nullptr;
  gsize length = 0;
  GErrorHolder error;
  bool saved = false;
  switch (format) {
    case PictureFormat::kJpeg: {
      const std::string quality = std::to_string(std::clamp(jpeg_quality, 1, 100));
      saved = gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &length, "jpeg", error.out(),
                                        "quality", quality.c_str(), nullptr);
      break;
    }
    case PictureFormat::kPng:
      saved =
          gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &length, "png", error.out(), nullptr);
      break;
    case PictureFormat::kBmp:
      saved =
          gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &length, "bmp", error.out(), nullptr);
      break;
  }
  GCharPtr owned(buffer);
  if (!saved) {
    LogPrint(LogLevel::kWarning, "graphics", "A picture was not encoded: %s", error.message());
    return std::nullopt;
  }
  return std::string(buffer, length);
}

bool Bitmap::Save(std::u16string_view path, PictureFormat format, int jpeg_quality) const {
  const std::optional<std::string> bytes = Encode(format, jpeg_quality);
  return bytes && ReplaceFile(path, *bytes);
}

}  // namespace velmo::platform
