#pragma once

// Pictures held in memory, drawn onto canvases. A texture is named by a handle; the handles are
// never reused, so one that outlives its texture is harmless, and every call below does nothing, or
// answers with zeros, for it. Pixels are 32-bit, blue, green, red and alpha in memory order. After
// NormalizeTexture the colours are premultiplied by alpha, which is what drawing expects.
//
// All of it belongs to the user-interface thread.

#include <cstdint>
#include <span>

#include "platform/base/geometry.h"
#include "platform/graphics/color.h"

namespace velmo::platform {

enum class TextureHandle : uint32_t { kNone = 0 };

// The largest side and the most pixels of a texture or a canvas: what a drawing surface can take,
// and far more than any window needs.
inline constexpr int kMaxSurfaceSide = 16384;
inline constexpr int64_t kMaxSurfacePixels = int64_t{8192} * 8192;

bool IsSurfaceSizeAllowed(int width, int height);

enum class FilterKind : uint8_t {
  kOpaque = 0,    // Every pixel is opaque.
  kAlpha = 1,     // Drawn with its alpha.
  kColorKey = 2,  // The filter's colour stands for transparency.
  kSettled = 3,   // Loading has finished.
};

// How a texture is to be taken. Stored and given back; drawing blends by alpha in every case.
struct TextureFilter {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  FilterKind kind = FilterKind::kOpaque;

  friend bool operator==(const TextureFilter&, const TextureFilter&) = default;
};

enum class ModeKind : uint32_t {
  kStretch = 0,   // Over the whole target; the margins do not count.
  kNineGrid = 1,  // The corners inside the margins keep their size; edges and centre stretch.
  kCentered = 3,  // At its own size in the middle of the target, and shrunk only to fit it.
};

struct TextureMode {
  ModeKind kind = ModeKind::kStretch;
  Margins margins;

  friend bool operator==(const TextureMode&, const TextureMode&) = default;
};

// A view of the pixels between LockTextureBits and UnlockTextureBits.
struct TextureBits {
  int width = 0;
  int height = 0;
  int pitch = 0;  // Bytes from one row to the next.
  uint8_t* rows = nullptr;
};

// kNone for a size that is not positive or is too big.
TextureHandle CreateTexture(int width, int height);
void DeleteTexture(TextureHandle texture);

bool LockTextureBits(TextureHandle texture, TextureBits& bits);
void UnlockTextureBits(TextureHandle texture);

Size GetTextureSize(TextureHandle texture);

TextureFilter GetTextureFilter(TextureHandle texture);
void SetTextureFilter(TextureHandle texture, TextureFilter filter);

void SetTextureMode(TextureHandle texture, const TextureMode& mode);

// The parts of the picture that can be drawn, one at a time. A new texture has one slice, the whole
// picture. Slices are kept within the picture; an empty list leaves the slices alone.
void SetTextureSlice(TextureHandle texture, std::span<const Rect> slices);
void SetTextureCurSlice(TextureHandle texture, size_t index);
size_t GetTextureSliceCount(TextureHandle texture);
size_t GetTextureCurSlice(TextureHandle texture);

// Gives the texture a finer version of its picture, taken from `detail`, which is deleted: canvases
// of a screen with smaller pixels draw from it, so that the picture is as sharp there as its
// source. Its sides must be the same whole multiple of the texture's, at least 2; false, with both
// textures left as they were, when they are not. Slices, modes and the pixels that the texture
// gives stay those of the texture itself; TranslateTexture and NormalizeTexture change both.
bool SetTextureDetail(TextureHandle texture, TextureHandle detail);

// Every pixel equal to `from` becomes `to`.
void TranslateTexture(TextureHandle texture, Argb from, Argb to);

// Premultiplies the colours by alpha, once.
void NormalizeTexture(TextureHandle texture);

}  // namespace velmo::platform
