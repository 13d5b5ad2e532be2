#pragma once

// Off-screen drawing surfaces. A window paints on one and then transfers what changed in a single
// step. A canvas made over a device context draws straight into it instead. Handles behave as those
// of textures do.

#include <cstdint>
#include <optional>

#include "platform/base/geometry.h"
#include "platform/graphics/color.h"
#include "platform/graphics/device_context.h"
#include "platform/graphics/texture.h"

namespace velmo::platform {

enum class CanvasHandle : uint32_t { kNone = 0 };

// Transparent at first. Sizes and places are in points, each `scale` pixels square, so that a
// canvas for a screen of that scale is drawn at the screen's resolution. kNone for a size that is
// not positive or is too big, or a scale below 1.
CanvasHandle CreateCanvas(int width, int height, int scale = 1);
// Lives no longer than the context; does not own it.
CanvasHandle CreateCanvasFromDC(DeviceContext dc);
void DeleteCanvas(CanvasHandle canvas);

// In points.
Size GetCanvasSize(CanvasHandle canvas);
int GetCanvasScale(CanvasHandle canvas);

// Draws into the canvas, for text; empty without a canvas.
DeviceContext GetCanvasHandle(CanvasHandle canvas);

// Until it is reset, drawing on the canvas changes only this part of it.
void SetCanvasClip(CanvasHandle canvas, const Rect& rect);
void ResetCanvasClip(CanvasHandle canvas);

void SetCanvasFilter(CanvasHandle canvas, TextureFilter filter);

// Blends the colour over the rectangle, so that a transparent one changes nothing.
void FillSolidRect(CanvasHandle canvas, Argb color, const Rect& rect);

// Draws the texture's current slice into the rectangle as its mode says. False when there is
// nothing to draw.
bool DrawTexture(CanvasHandle canvas, const Rect& rect, TextureHandle texture);

// A 1-pixel-wide line from `from` to `to`, both ends included; only straight lines.
void DrawLine(CanvasHandle canvas, Point from, Point to, Argb color);

// Premultiplied, as stored: the first pixel of the point, and all of them. Nothing outside the
// canvas.
std::optional<Argb> GetCanvasPixel(CanvasHandle canvas, Point point);
void SetCanvasPixel(CanvasHandle canvas, Point point, Argb color);

// Replaces the destination with the source rectangle of the canvas, at the given opacity.
void TransferCanvas(DeviceContext dc, const Rect& destination, CanvasHandle canvas,
                    const Rect& source, uint8_t alpha);

}  // namespace velmo::platform
