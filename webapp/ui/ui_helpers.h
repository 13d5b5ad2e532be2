#pragma once

// Free functions of the skinned interface: its fonts, text on canvases, rectangles.

#include <cstdint>
#include <string>
#include <string_view>

#include "webapp/ui/texture.h"

namespace velmo {

using platform::TextFormat;

// The face that the skin's text is set in. Where it is not installed, an installed Chinese face
// stands in for it.
inline constexpr std::u16string_view kUiFace = u"Microsoft YaHei";

// Each call gives a new description; fonts are plain values here.
Font CreateDefaultUiFont();  // Bold: a tab's loading text, the failure panel's title.
Font CreateNormalUiFont();   // The safety tip.
Font CreateTitleFont();      // The full-screen strip's title.
Font CreateUiFaceFont();     // The failure panel's hint, the message boxes' buttons.
Font CreateMessageFont();    // The message boxes' text.
Font CreateUiFont();         // The loading animation, the bottom bar, the menu.
Font CreateCaptionFont();    // A window's title.
Font CreateTabFont();        // A tab's title.

// False without a device context. A null font is the context's own.
bool GetTextExtent(Size& size, std::u16string_view text, DeviceContext dc, const Font* font);

// The outer rectangle shrunk evenly to about that size; an odd difference leaves it a pixel larger.
void CenterRectIn(Rect& out, const Rect& outer, int width, int height);

// Draws with the DrawText flags of platform/graphics/font.h. With `fit_width` or `fit_height`
// the rectangle first takes the measured width or height of the text, and the caller sees that.
// 0 without a canvas, else 1.
int DrawCanvasText(CCanvas* canvas, std::u16string_view text, Rect& rect, const Font* font,
                   TextColor color, uint32_t format, bool fit_width = false,
                   bool fit_height = false);

std::string NumberToString(uint32_t value);

}  // namespace velmo

namespace velmo {

// The size of the text in that font, where no device context is at hand.
Size MeasureUiText(std::u16string_view text, const Font* font);

}  // namespace velmo
