/*
 * Draws textures, fills and text on canvases and checks single pixels of the outcome. Textures get
 * their pixels between LockTextureBits and UnlockTextureBits, then a mode, a slice or a finer
 * picture, and are drawn on a canvas. PixelAt reads a canvas back in its own units, while
 * TransferCanvas copies it to a cairo image whose bytes can be read directly. Canvases and
 * textures are handles that the tests delete themselves; unusable sizes and stale handles are
 * answered with kNone, false or an empty size.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/base/text.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/texture.h"

namespace velmo::platform {
namespace {

constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kGreen = 0xFF00FF00;
constexpr Argb kBlue = 0xFF0000FF;
constexpr Argb kWhite = 0xFFFFFFFF;

// A 30 x 30 picture: red corners of 10 x 10, green edges, a blue centre.
TextureHandle MakeGridPicture() {
  const TextureHandle texture = CreateTexture(30, 30);
  TextureBits bits;
  // ASSERT_TRUE can't stand in a function that returns a value, so a failed lock is only recorded
  // here and the code runs on.
  EXPECT_TRUE(LockTextureBits(texture, bits));
  for (int y = 0; y < 30; ++y) {
    // The pitch counts bytes, so it is applied before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<uint32_t*>(bits.rows + y * bits.pitch);
    for (int x = 0; x < 30; ++x) {
      const bool edge_x = x < 10 || x >= 20, edge_y = y < 10 || y >= 20;
      // For example (9, 9) is red, (10, 9) green and (10, 10) blue.
      row[x] = edge_x && edge_y ? kRed : (edge_x || edge_y ? kGreen : kBlue);
    }
  }
  UnlockTextureBits(texture);
  return texture;
}

// A pixel that can't be read gives 0, the same as a fully transparent one.
Argb PixelAt(CanvasHandle canvas, int x, int y) { return GetCanvasPixel(canvas, {x, y}).value_or(0); }

TEST(Drawing, NineGridKeepsTheCornersAndStretchesTheRest) {
  const TextureHandle picture = MakeGridPicture();
  // Margins of 10 on each side match the picture's corners. On the 100 x 60 canvas the blue centre
  // of 10 x 10 has to grow to 80 x 40.
  SetTextureMode(picture, {ModeKind::kNineGrid, {10, 10, 10, 10}});
  const CanvasHandle canvas = CreateCanvas(100, 60);
  ASSERT_TRUE(DrawTexture(canvas, {0, 0, 100, 60}, picture));

  // Corners stay 10 pixels, whatever the size of the target.
  for (const Point corner : {Point{0, 0}, Point{9, 9}, Point{90, 50}, Point{99, 59}, Point{0, 59}}) {
    EXPECT_EQ(PixelAt(canvas, corner.x, corner.y), kRed) << corner.x << "," << corner.y;
  }
  EXPECT_EQ(PixelAt(canvas, 50, 3), kGreen);
  EXPECT_EQ(PixelAt(canvas, 3, 30), kGreen);
  EXPECT_EQ(PixelAt(canvas, 50, 30), kBlue);
  // This tells a nine-grid from a plain stretch, which would take (15, 15) from about (4, 7) of
  // the picture, inside a red corner.
  EXPECT_EQ(PixelAt(canvas, 15, 15), kBlue);
  DeleteCanvas(canvas);
  DeleteTexture(picture);
}

TEST(Drawing, ATargetSmallerThanTheMarginsShrinksTheCorners) {
  const TextureHandle picture = MakeGridPicture();
  SetTextureMode(picture, {ModeKind::kNineGrid, {10, 10, 10, 10}});
  // The margins need 10 + 10 = 20 pixels each way but get 12, so the corners can't keep their
  // size; opposite ends must still come out red.
  const CanvasHandle canvas = CreateCanvas(12, 12);
  ASSERT_TRUE(DrawTexture(canvas, {0, 0, 12, 12}, picture));
  EXPECT_EQ(PixelAt(canvas, 0, 0), kRed);
  EXPECT_EQ(PixelAt(canvas, 11, 11), kRed);
  DeleteCanvas(canvas);
  DeleteTexture(picture);
}

TEST(Drawing, SlicesAndModesChooseWhatIsDrawnWhere) {
  const TextureHandle picture = MakeGridPicture();
  const Rect slices[] = {{0, 0, 10, 10}, {10, 10, 20, 20}};
  SetTextureSlice(picture, slices);
  EXPECT_EQ(GetTextureSliceCount(picture), 2u);
  EXPECT_EQ(GetTextureCurSlice(picture), 0u);
  SetTextureCurSlice(picture, 1);
  SetTextureCurSlice(picture, 7);  // Out of range: kept as it was.
  EXPECT_EQ(GetTextureCurSlice(picture), 1u);

  const CanvasHandle canvas = CreateCanvas(40, 40);
  // No mode has been set, and the current slice, the blue centre, fills the whole canvas. Blue at
  // the extreme corners shows that no neighbouring green leaks in from outside the slice.
  DrawTexture(canvas, {0, 0, 40, 40}, picture);
  EXPECT_EQ(PixelAt(canvas, 0, 0), kBlue);
  EXPECT_EQ(PixelAt(canvas, 39, 39), kBlue);

  // Centred: at its own size, and nothing around it.
  SetTextureCurSlice(picture, 0);
  SetTextureMode(picture, {ModeKind::kCentered, {}});
  // A blank canvas is needed, because the checks for 0 rely on nothing having been drawn before.
  // The 10 x 10 slice starts at (30 - 10) / 2 = 10 and covers 10 to 19, so 9 and 20 stay empty.
  const CanvasHandle centred = CreateCanvas(30, 30);
  DrawTexture(centred, {0, 0, 30, 30}, picture);
  EXPECT_EQ(PixelAt(centred, 15, 15), kRed);
  EXPECT_EQ(PixelAt(centred, 9, 9), 0u);
  EXPECT_EQ(PixelAt(centred, 20, 20), 0u);
  DeleteCanvas(centred);
  DeleteCanvas(canvas);
  DeleteTexture(picture);
}

TEST(Drawing, FillsBlendAndClipsLimitThem) {
  const CanvasHandle canvas = CreateCanvas(20, 20);
  FillSolidRect(canvas, kWhite, {0, 0, 20, 20});
  FillSolidRect(canvas, 0x00FF0000, {0, 0, 20, 20});  // Transparent: nothing changes.
  EXPECT_EQ(PixelAt(canvas, 5, 5), kWhite);

  // The clip holds for later fills until it is reset: the blue fill asks for 20 x 20 but changes
  // only the first 10 x 10.
  SetCanvasClip(canvas, {0, 0, 10, 10});
  FillSolidRect(canvas, kBlue, {0, 0, 20, 20});
  // Without this the half-transparent fill below would not reach (15, 15).
  ResetCanvasClip(canvas);
  EXPECT_EQ(PixelAt(canvas, 5, 5), kBlue);
  EXPECT_EQ(PixelAt(canvas, 15, 15), kWhite);

  // Black at alpha 128 over white leaves 255 - 128 = 127 of each colour, and the result stays
  // opaque.
  FillSolidRect(canvas, MakeArgb(128, 0, 0, 0), {0, 0, 20, 20});
  const Argb half = PixelAt(canvas, 15, 15);
  EXPECT_EQ(AlphaOf(half), 255);
  EXPECT_NEAR(RedOf(half), 127, 1);
  DeleteCanvas(canvas);
}

TEST(Drawing, TransferReplacesOnlyTheRectangle) {
  const CanvasHandle canvas = CreateCanvas(20, 20);
  FillSolidRect(canvas, kGreen, {0, 0, 20, 20});
  // A new cairo image starts out as zeros, which is what the pixels outside the transferred
  // rectangle are compared with.
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
  cairo_t* cairo = cairo_create(window);
  TransferCanvas({cairo}, {5, 5, 10, 10}, canvas, {5, 5, 10, 10}, 255);
  // Cairo requires a flush before the bytes of a surface are read directly.
  cairo_surface_flush(window);
  const auto pixel = [window](int x, int y) {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(window) +
                                             y * cairo_image_surface_get_stride(window))[x];
  };
  EXPECT_EQ(pixel(7, 7), kGreen);
  EXPECT_EQ(pixel(2, 2), 0u);
  EXPECT_EQ(pixel(12, 12), 0u);
  cairo_destroy(cairo);
  cairo_surface_destroy(window);
  DeleteCanvas(canvas);
}

TEST(Drawing, HandlesOfDeletedOrOversizedSurfacesAreHarmless) {
  EXPECT_EQ(CreateTexture(0, 10), TextureHandle::kNone);
  EXPECT_EQ(CreateTexture(kMaxSurfaceSide + 1, 1), TextureHandle::kNone);
  EXPECT_EQ(CreateCanvas(20000, 20000), CanvasHandle::kNone);

  const TextureHandle texture = CreateTexture(4, 4);
  DeleteTexture(texture);
  const CanvasHandle canvas = CreateCanvas(4, 4);
  // The canvas is alive, so the refusal can only come from the deleted texture.
  EXPECT_FALSE(DrawTexture(canvas, {0, 0, 4, 4}, texture));
  EXPECT_EQ(GetTextureSize(texture), Size{});
  // A new texture never gets the old handle.
  const TextureHandle next = CreateTexture(4, 4);
  EXPECT_NE(next, texture);
  DeleteTexture(next);
  DeleteCanvas(canvas);
}

TEST(Drawing, TranslateAndNormalizeRewriteThePixels) {
  const TextureHandle texture = CreateTexture(2, 1);
  TextureBits bits;
  ASSERT_TRUE(LockTextureBits(texture, bits));
  auto* row = reinterpret_cast<uint32_t*>(bits.rows);
  row[0] = 0xFFFF00FF;
  // The colour is not yet multiplied by alpha: white at alpha 128 still holds 255 in each channel.
  row[1] = MakeArgb(128, 255, 255, 255);
  UnlockTextureBits(texture);

  // Replaces the pixels of exactly this colour with 0, so row[0] becomes transparent and row[1] is
  // left alone.
  TranslateTexture(texture, 0xFFFF00FF, 0);
  NormalizeTexture(texture);
  // The first call turns 255 into 255 * 128 / 255 = 128; multiplying once more would give about
  // 64, and the check below would fail.
  NormalizeTexture(texture);  // Only once.
  ASSERT_TRUE(LockTextureBits(texture, bits));
  // The pointer is fetched again, as the earlier one belonged to a lock that has ended.
  row = reinterpret_cast<uint32_t*>(bits.rows);
  EXPECT_EQ(row[0], 0u);
  EXPECT_EQ(row[1], MakeArgb(128, 128, 128, 128));
  UnlockTextureBits(texture);
  DeleteTexture(texture);
}

// A picture of one colour, of the given size.
TextureHandle MakeFlatPicture(int width, int height, Argb colour) {
  const TextureHandle texture = CreateTexture(width, height);
  TextureBits bits;
  EXPECT_TRUE(LockTextureBits(texture, bits));
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bits.rows + y * bits.pitch);
    for (int x = 0; x < width; ++x) row[x] = colour;
  }
  UnlockTextureBits(texture);
  return texture;
}

// The pixels of a canvas as a screen of its scale shows them.
std::vector<Argb> ScreenPixels(CanvasHandle canvas) {
  const Size size = GetCanvasSize(canvas);
  const int scale = GetCanvasScale(canvas);
  cairo_surface_t* screen =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width * scale, size.height * scale);
  // With the device scale set, the transfer below can use canvas units while cairo maps them to
  // the larger number of pixels.
  cairo_surface_set_device_scale(screen, scale, scale);
  cairo_t* cairo = cairo_create(screen);
  TransferCanvas({cairo}, Rect::At({}, size), canvas, Rect::At({}, size), 255);
  cairo_destroy(cairo);
  cairo_surface_flush(screen);
  std::vector<Argb> pixels;
  for (int y = 0; y < size.height * scale; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(screen) +
                                                        y * cairo_image_surface_get_stride(screen));
    // Only the visible width is copied; the stride may hold padding after it.
    pixels.insert(pixels.end(), row, row + size.width * scale);
  }
  cairo_surface_destroy(screen);
  return pixels;
}

TEST(Drawing, ACanvasOfSmallerPixelsDrawsTextAndFinerPicturesAtItsResolution) {
  // Red where the picture of twice the pixels is drawn, blue where the plain one is.
  const TextureHandle picture = MakeFlatPicture(4, 4, kBlue);
  // The height doubles, but 6 / 4 is 1.5.
  EXPECT_FALSE(SetTextureDetail(picture, MakeFlatPicture(6, 8, kRed))) << "Not a whole multiple";
  const TextureHandle finer = MakeFlatPicture(8, 8, kRed);
  ASSERT_TRUE(SetTextureDetail(picture, finer));
  // The handle in finer is dead from here on, which is why the end of the test deletes picture
  // alone.
  EXPECT_EQ(GetTextureSize(finer), (Size{})) << "Taken over";
  EXPECT_EQ(GetTextureSize(picture), (Size{4, 4}));

  const CanvasHandle plain = CreateCanvas(8, 8);
  const CanvasHandle doubled = CreateCanvas(8, 8, 2);
  EXPECT_EQ(CreateCanvas(8, 8, 0), CanvasHandle::kNone);
  EXPECT_EQ(GetCanvasSize(doubled), (Size{8, 8}));
  for (CanvasHandle canvas : {plain, doubled})
    ASSERT_TRUE(DrawTexture(canvas, {0, 0, 4, 4}, picture));
  EXPECT_EQ(PixelAt(plain, 1, 1), kBlue);
  // Same position, other source: at scale 2 the 4 x 4 units span 8 x 8 pixels, which the finer
  // picture fills one to one.
  EXPECT_EQ(PixelAt(doubled, 1, 1), kRed);
  const auto doubled_pixels = ScreenPixels(doubled);
  ASSERT_EQ(doubled_pixels.size(), 16u * 16u);
  // The drawn part ends at screen pixel 7 in both directions; 8 is the first outside it. Each row
  // is 16 entries long.
  EXPECT_EQ(doubled_pixels[7 * 16 + 7], kRed);
  EXPECT_EQ(doubled_pixels[8 * 16 + 8], 0u) << "Outside what was drawn";

  // Text on the finer canvas has more pixels of its own than it would have scaled up.
  const auto inked = [](const std::vector<Argb>& pixels) {
    return std::ranges::count_if(pixels, [](Argb pixel) { return AlphaOf(pixel) != 0; });
  };
  const CanvasHandle plain_text = CreateCanvas(40, 24);
  const CanvasHandle fine_text = CreateCanvas(40, 24, 2);
  for (CanvasHandle canvas : {plain_text, fine_text}) {
    // Both canvases get the same call, so any difference comes from their scale. The count of
    // inked pixels relies on text colour 0 still giving pixels whose alpha isn't 0.
    DrawText(GetCanvasHandle(canvas), u"永", {0, 0, 40, 24}, nullptr, 0, kTextSingleLine);
  }
  const auto fine = ScreenPixels(fine_text);
  // A pixel of the plain canvas, shown at twice the size, inks four pixels of the screen.
  const int plain_inked = static_cast<int>(inked(ScreenPixels(plain_text)));
  ASSERT_EQ(fine.size(), 80u * 48u);
  int differing = 0;
  const auto plain_pixels = ScreenPixels(plain_text);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 80; ++x) {
      // Each plain pixel stands for a block of 2 x 2 screen pixels: screen (7, 5) is compared with
      // plain (3, 2), index 2 * 40 + 3 = 83. Had the fine canvas merely enlarged the plain
      // drawing, nothing would differ.
      if (fine[y * 80 + x] != plain_pixels[(y / 2) * 40 + x / 2]) ++differing;
    }
  }
  EXPECT_GT(plain_inked, 10);
  EXPECT_GT(differing, plain_inked) << "Drawn afresh at the finer resolution, not enlarged";
  for (CanvasHandle canvas : {plain, doubled, plain_text, fine_text}) DeleteCanvas(canvas);
  DeleteTexture(picture);
}

TEST(Text, ChineseTextHasGlyphsWhateverFaceIsNamed) {
  const CanvasHandle canvas = CreateCanvas(400, 40);
  const DeviceContext dc = GetCanvasHandle(canvas);
  for (const char16_t* face : {u"Microsoft YaHei", u"Song Types", u"No Such Face"}) {
    const Font font{.face = face, .height = 18};
    // When a named face is not installed, a count of 0 is possible only if another font with these
    // characters takes its place.
    EXPECT_EQ(CountMissingGlyphs(dc, font, u"连接失败，请确认网络已连接"), 0) << WideToUtf8(face);
  }
  DeleteCanvas(canvas);
}

TEST(Text, MeasuresDrawsAndEndsLongLinesInAnEllipsis) {
  const CanvasHandle canvas = CreateCanvas(300, 40);
  const DeviceContext dc = GetCanvasHandle(canvas);
  const Font font{.face = u"Microsoft YaHei", .height = 20};
  const Size size = MeasureText(dc, &font, u"确定要退出应用吗");
  // Eight characters at height 20, so the text has to average more than 10 pixels a character.
  EXPECT_GT(size.width, 80);
  EXPECT_GE(size.height, 16);
  EXPECT_LE(size.height, 32);
  // Bold text is wider.
  const Font bold{.face = u"Microsoft YaHei", .height = 20, .weight = 700};
  // Equal widths pass as well, since full-width characters can keep their advance in bold.
  EXPECT_GE(MeasureText(dc, &bold, u"确定要退出应用吗").width, size.width);

  FillSolidRect(canvas, kWhite, {0, 0, 300, 40});
  // Seventeen characters can't fit 60 pixels at this height, so the text has to be cut and nothing
  // may show from column 60 on.
  DrawText(dc, u"一个很长很长很长很长很长很长的标题", {0, 0, 60, 40}, &font, 0,
           kTextSingleLine | kTextVCenter | kTextEndEllipsis);
  bool inked_inside = false, inked_outside = false;
  for (int x = 0; x < 300; ++x) {
    for (int y = 0; y < 40; ++y) {
      // Any colour but the white background counts as ink, including the soft edges of glyphs.
      if (PixelAt(canvas, x, y) == kWhite) continue;
      (x < 60 ? inked_inside : inked_outside) = true;
    }
  }
  EXPECT_TRUE(inked_inside);
  EXPECT_FALSE(inked_outside);
  DeleteCanvas(canvas);
}

}  // namespace
}  // namespace velmo::platform
