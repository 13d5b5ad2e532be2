/*
 * Keeps each texture as a cairo ARGB32 image surface in one table, and looks its handle up anew on
 * every call, so that a handle without a texture finds null and the call ends early. Cairo must be
 * told of pixels changed behind its back: the surface is flushed before direct access and marked
 * dirty after it, by ForEachPixelOf in one go and by LockTextureBits and UnlockTextureBits as a
 * pair.
 */
#include "platform/graphics/texture.h"

#include "platform/graphics/surface_table.h"

namespace velmo::platform {
namespace {

// Allocated on first use and never destroyed, so calls made while other statics are torn down at
// exit still find the table.
HandleTable<Texture>& Textures() {
  static auto* table = new HandleTable<Texture>();
  return *table;
}

// The stride counts bytes and may exceed four times the width, so the offset is added before the
// cast to pixels.
uint32_t* PixelRow(cairo_surface_t* surface, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                     y * cairo_image_surface_get_stride(surface));
}

template <typename Change>
void ForEachPixelOf(cairo_surface_t* surface, Change change) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  for (int y = 0; y < height; ++y) {
    uint32_t* row = PixelRow(surface, y);
    for (int x = 0; x < width; ++x) row[x] = change(row[x]);
  }
  cairo_surface_mark_dirty(surface);
}

template <typename Change>
void ForEachPixel(Texture& texture, Change change) {
  ForEachPixelOf(texture.surface.get(), change);
  if (texture.detail) ForEachPixelOf(texture.detail.get(), change);
}

Rect WholePicture(const Texture& texture) {
  return {0, 0, cairo_image_surface_get_width(texture.surface.get()),
          cairo_image_surface_get_height(texture.surface.get())};
}

}  // namespace

Texture* FindTexture(TextureHandle texture) {
  return Textures().Find(static_cast<uint32_t>(texture));
}

// The sides are checked before the product: 16384 x 4096 is exactly the most pixels allowed, while
// 16384 x 4097 is refused.
bool IsSurfaceSizeAllowed(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
         int64_t{width} * height <= kMaxSurfacePixels;
}

TextureHandle CreateTexture(int width, int height) {
  if (!IsSurfaceSizeAllowed(width, height)) return TextureHandle::kNone;
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // Cairo reports a failed creation through the status of the surface it returns, not through
  // null.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return TextureHandle::kNone;

  auto texture = std::make_unique<Texture>();
  texture->surface = std::move(surface);
  // The list is never empty from here on, since SetTextureSlice ignores an empty one, and
  // current_slice stays a valid index into it.
  texture->slices = {WholePicture(*texture)};
  return static_cast<TextureHandle>(Textures().Add(std::move(texture)));
}

void DeleteTexture(TextureHandle texture) { Textures().Remove(static_cast<uint32_t>(texture)); }

bool LockTextureBits(TextureHandle handle, TextureBits& bits) {
  Texture* texture = FindTexture(handle);
  if (!texture) return false;
  cairo_surface_t* surface = texture->surface.get();
  cairo_surface_flush(surface);
  bits = {.width = cairo_image_surface_get_width(surface),
          .height = cairo_image_surface_get_height(surface),
          .pitch = cairo_image_surface_get_stride(surface),
          .rows = cairo_image_surface_get_data(surface)};
  // Locks are counted, so they may nest; while one is held, SetTextureDetail will not take this
  // texture as a detail.
  ++texture->locks;
  return true;
}

void UnlockTextureBits(TextureHandle handle) {
  Texture* texture = FindTexture(handle);
  if (!texture || texture->locks == 0) return;
  --texture->locks;
  cairo_surface_mark_dirty(texture->surface.get());
}

Size GetTextureSize(TextureHandle handle) {
  const Texture* texture = FindTexture(handle);
  return texture ? WholePicture(*texture).size() : Size{};
}

TextureFilter GetTextureFilter(TextureHandle handle) {
  const Texture* texture = FindTexture(handle);
  return texture ? texture->filter : TextureFilter{};
}

void SetTextureFilter(TextureHandle handle, TextureFilter filter) {
  if (Texture* texture = FindTexture(handle)) texture->filter = filter;
}

void SetTextureMode(TextureHandle handle, const TextureMode& mode) {
  if (Texture* texture = FindTexture(handle)) texture->mode = mode;
}

void SetTextureSlice(TextureHandle handle, std::span<const Rect> slices) {
  Texture* texture = FindTexture(handle);
  if (!texture || slices.empty()) return;
  const Rect whole = WholePicture(*texture);
  texture->slices.clear();
  // A slice outside the picture still keeps its place in the list, so indexes match those of the
  // caller.
  for (const Rect& slice : slices) texture->slices.push_back(slice.Intersect(whole));
  texture->current_slice = 0;
}

void SetTextureCurSlice(TextureHandle handle, size_t index) {
  Texture* texture = FindTexture(handle);
  if (texture && index < texture->slices.size()) texture->current_slice = index;
}

size_t GetTextureSliceCount(TextureHandle handle) {
  const Texture* texture = FindTexture(handle);
  return texture ? texture->slices.size() : 0;
}

size_t GetTextureCurSlice(TextureHandle handle) {
  const Texture* texture = FindTexture(handle);
  return texture ? texture->current_slice : 0;
}

bool SetTextureDetail(TextureHandle handle, TextureHandle detail_handle) {
  Texture* texture = FindTexture(handle);
  Texture* detail = FindTexture(detail_handle);
  if (!texture || !detail || texture == detail || detail->locks) return false;
  const Size size = WholePicture(*texture).size();
  const Size finer = WholePicture(*detail).size();
  // The width cannot be 0, as CreateTexture refuses that. For a texture of 100 x 50, a detail of
  // 200 x 100 gives the scale 2; one of 250 x 125 also gives 2 but fails the check, as 250 is not
  // 200.
  const int scale = finer.width / size.width;
  if (scale < 2 || finer.width != size.width * scale || finer.height != size.height * scale) {
    return false;
  }
  // Leaves the detail texture without a surface, which the other calls do not expect, so it is
  // deleted at once.
  texture->detail = std::move(detail->surface);
  texture->detail_scale = scale;
  DeleteTexture(detail_handle);
  return true;
}

void TranslateTexture(TextureHandle handle, Argb from, Argb to) {
  if (Texture* texture = FindTexture(handle)) {
    // Compares alpha as well: 0xFFFF00FF does not match 0x80FF00FF. Once the texture is
    // normalized, `from` meets premultiplied colours.
    ForEachPixel(*texture, [=](uint32_t pixel) { return pixel == from ? to : pixel; });
  }
}

void NormalizeTexture(TextureHandle handle) {
  Texture* texture = FindTexture(handle);
  if (!texture || texture->normalized) return;
  ForEachPixel(*texture, [](uint32_t pixel) {
    const uint32_t alpha = AlphaOf(pixel);
    // Adding 127 rounds to the nearest: channel 200 at alpha 128 becomes 25727 / 255 = 100. No
    // channel can exceed alpha, as premultiplied pixels require.
    const auto scale = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
    return MakeArgb(alpha, scale(RedOf(pixel)), scale(GreenOf(pixel)), scale(BlueOf(pixel)));
  });
  // A second pass would darken the picture, taking that 100 down to 50. Pixels written later must
  // therefore come premultiplied.
  texture->normalized = true;
}

}  // namespace velmo::platform
