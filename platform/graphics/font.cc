/*
 * Lays text out with Pango to measure it, draw it or count what cannot be shown. Each call
 * describes the font afresh and builds its own layout through MakeLayout, so nothing is kept
 * between calls and no font has to be released. DrawText then applies its flags to that layout
 * before it places it.
 */
#include "platform/graphics/font.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/base/glib_ptr.h"
#include "platform/base/text.h"

namespace velmo::platform {
namespace {

// Tried after the named face, in this order; fontconfig's own fallback comes after them all.
constexpr char kFallbackFaces[] =
    "Noto Sans CJK SC, Source Han Sans SC, WenQuanYi Micro Hei, Droid Sans Fallback, sans-serif";

// A CJK face's ascent and descent come to about 1.39 em, so a line of `height` pixels holds text
// of 0.72 height.
constexpr double kEmPerLine = 0.72;

using FontDescriptionPtr = Owned<PangoFontDescription, pango_font_description_free>;

FontDescriptionPtr Describe(const Font& font) {
  FontDescriptionPtr description(pango_font_description_new());
  const std::string face = WideToUtf8(font.face);
  const std::string families = face.empty() ? kFallbackFaces : face + ", " + kFallbackFaces;
  pango_font_description_set_family(description.get(), families.c_str());
  // A height of 17 gives an em of 17 * 0.72 = 12.24 pixels. The absolute size keeps the screen's
  // resolution out of it, and anything below 1 counts as 1.
  const double em = std::max(1, font.height) * kEmPerLine;
  pango_font_description_set_absolute_size(description.get(), em * PANGO_SCALE);
  pango_font_description_set_weight(description.get(),
                                    static_cast<PangoWeight>(std::clamp(font.weight, 100, 1000)));
  pango_font_description_set_style(description.get(),
                                   font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

// Needs a context, which the callers test for. The description and the UTF-8 text can be local, as
// Pango copies both.
GObjectPtr<PangoLayout> MakeLayout(DeviceContext dc, const Font* font, std::u16string_view text) {
  GObjectPtr<PangoLayout> layout(pango_cairo_create_layout(dc.cairo));
  const auto description = Describe(font ? *font : GetDefaultFont());
  pango_layout_set_font_description(layout.get(), description.get());
  const std::string utf8 = WideToUtf8(text);
  pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
  return layout;
}

Size PixelSize(PangoLayout* layout) {
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  return {width, height};
}

}  // namespace

Font GetDefaultFont() { return {.face = u"Microsoft YaHei", .height = 17}; }

Size MeasureText(DeviceContext dc, const Font* font, std::u16string_view text) {
  if (!dc) return {};
  return PixelSize(MakeLayout(dc, font, text).get());
}

void DrawText(DeviceContext dc, std::u16string_view text, const Rect& rect, const Font* font,
              TextColor color, uint32_t format) {
  if (!dc || text.empty() || rect.IsEmpty()) return;
  const auto layout = MakeLayout(dc, font, text);
  const bool single_line = format & kTextSingleLine;
  if (single_line) pango_layout_set_single_paragraph_mode(layout.get(), true);
  if (format & kTextEndEllipsis) {
    // A width is set just for the ellipsis. Without that flag no line wraps, and the clip cuts
    // what is too long.
    pango_layout_set_width(layout.get(), rect.width() * PANGO_SCALE);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  }

  // Measured after the flags are in, since an ellipsis or joined lines change the size to be
  // aligned.
  const Size size = PixelSize(layout.get());
  int x = rect.left;
  // The text is placed as one block: 60 wide in 100 starts 20 in, while 140 wide starts 20 before
  // the rectangle and loses both ends to the clip.
  if (format & kTextCenter) x += (rect.width() - size.width) / 2;
  else if (format & kTextRight) x = rect.right - size.width;
  int y = rect.top;
  if (single_line && (format & kTextVCenter)) y += (rect.height() - size.height) / 2;
  else if (single_line && (format & kTextBottom)) y = rect.bottom - size.height;

  cairo_t* cairo = dc.cairo;
  cairo_save(cairo);
  cairo_rectangle(cairo, rect.left, rect.top, rect.width(), rect.height());
  cairo_clip(cairo);
  const Argb argb = TextColorToArgb(color);
  cairo_set_source_rgb(cairo, RedOf(argb) / 255.0, GreenOf(argb) / 255.0, BlueOf(argb) / 255.0);
  cairo_move_to(cairo, x, y);
  pango_cairo_show_layout(cairo, layout.get());
  cairo_restore(cairo);
}

int CountMissingGlyphs(DeviceContext dc, const Font& font, std::u16string_view text) {
  // With no context nothing can be shown, so each UTF-16 unit counts as missing.
  if (!dc) return static_cast<int>(text.size());
  return pango_layout_get_unknown_glyphs_count(MakeLayout(dc, &font, text).get());
}

}  // namespace velmo::platform
