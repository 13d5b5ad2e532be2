/*
 * Builds the interface's font descriptions and measures, places and draws its text. The fonts
 * share one helper that fixes the face, so they differ in height and weight only, and some take
 * their height from the platform's default font.
 */
#include "webapp/ui/ui_helpers.h"

namespace velmo {
namespace {

Font UiFont(int height, int weight) {
  return {.face = std::u16string(kUiFace), .height = height, .weight = weight};
}

}  // namespace

Font CreateDefaultUiFont() { return UiFont(18, 700); }
Font CreateNormalUiFont() { return UiFont(17, 400); }
Font CreateTitleFont() { return UiFont(20, 500); }
Font CreateUiFaceFont() { return UiFont(platform::GetDefaultFont().height, 400); }
Font CreateMessageFont() { return UiFont(20, 400); }
Font CreateUiFont() { return UiFont(platform::GetDefaultFont().height, 400); }
Font CreateCaptionFont() { return UiFont(20, 500); }
Font CreateTabFont() { return UiFont(platform::GetDefaultFont().height, 400); }

bool GetTextExtent(Size& size, std::u16string_view text, DeviceContext dc, const Font* font) {
  if (!dc) return false;
  size = platform::MeasureText(dc, font, text);
  return true;
}

// The margins are halved as integers: 41 in 100 gives dx 29 and a width of 42. A size larger than
// the outer rectangle gives negative margins and spreads beyond it: 140 in 100 gives dx -20 and a
// width of 140.
void CenterRectIn(Rect& out, const Rect& outer, int width, int height) {
  const int dx = (outer.width() - width) / 2;
  const int dy = (outer.height() - height) / 2;
  out = {outer.left + dx, outer.top + dy, outer.right - dx, outer.bottom - dy};
}

int DrawCanvasText(CCanvas* canvas, std::u16string_view text, Rect& rect, const Font* font,
                   TextColor color, uint32_t format, bool fit_width, bool fit_height) {
  if (!canvas || canvas->empty()) return 0;
  const DeviceContext dc = canvas->GetDC();
  const Size measured = platform::MeasureText(dc, font, text);
  // Only the right and bottom edges move, so the text keeps its top left corner.
  if (fit_width) rect.right = rect.left + measured.width;
  if (fit_height) rect.bottom = rect.top + measured.height;
  platform::DrawText(dc, text, rect, font, color, format);
  return 1;
}

std::string NumberToString(uint32_t value) { return std::to_string(value); }

}  // namespace velmo

namespace velmo {

Size MeasureUiText(std::u16string_view text, const Font* font) {
  // Text is measured alike on every surface, so a tiny one serves.
  static CCanvas* scratch = [] {
    // Made on the first call and kept until the process ends; no destructor runs for it at exit.
    auto* canvas = new CCanvas();
    canvas->Create(1, 1);
    return canvas;
  }();
  return platform::MeasureText(scratch->GetDC(), font, text);
}

}  // namespace velmo
