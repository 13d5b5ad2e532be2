#pragma once

// Text on a device context. A face that is not installed falls back, glyph by glyph, to the faces
// that are, Chinese ones first, so that no text shows as empty boxes.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/graphics/color.h"
#include "platform/graphics/device_context.h"

namespace velmo::platform {

// A description of a face, which is all that a font is here: fonts are values.
struct Font {
  std::u16string face;
  int height = 16;     // The height of a line, ascent and descent together, in pixels.
  int weight = 400;    // 400 normal, 700 bold.
  bool italic = false;

  friend bool operator==(const Font&, const Font&) = default;
};

// The font of a device context that is given none.
Font GetDefaultFont();

// Flags of DrawText, as laid out in the numbers that callers write.
enum TextFormat : uint32_t {
  kTextLeft = 0,
  kTextCenter = 0x1,      // Across.
  kTextRight = 0x2,
  kTextVCenter = 0x4,     // Down; for a single line.
  kTextBottom = 0x8,      // For a single line.
  kTextSingleLine = 0x20,
  kTextNoPrefix = 0x800,  // "&" is a character like the others (it always is here).
  kTextEndEllipsis = 0x8000,  // A line too long for the rectangle ends in "…".
};

// The size of the text as one block of lines. A null font is the default one.
Size MeasureText(DeviceContext dc, const Font* font, std::u16string_view text);

// Draws within the rectangle, clipped to it.
void DrawText(DeviceContext dc, std::u16string_view text, const Rect& rect, const Font* font,
              TextColor color, uint32_t format);

// How many characters of the text no installed face can show. 0 is what a user wants to see.
int CountMissingGlyphs(DeviceContext dc, const Font& font, std::u16string_view text);

}  // namespace velmo::platform
