#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <optional>

#include "platform/window/window.h"
#include "tests/platform/window/test_window.h"
#include "tests/support/wait.h"

namespace velmo::platform {
namespace {

using test::TestWindow;

// The toolkit reads the scale when it opens the display, which the test support does after this.
const bool kDoubled = setenv("GDK_SCALE", "2", /*overwrite=*/1) == 0;

constexpr int kScale = 2;
constexpr Rect kPlace{60, 50, 260, 200};
constexpr uint32_t kRed = 0xFF0000;

// A pixel of the display, which has twice as many along each side as the toolkit's points.
Point OnDisplay(int x, int y) { return {x * kScale, y * kScale}; }

TEST(WindowScale, ADoubledWindowIsWholeAndTakesClicksAllOver) {
  ASSERT_TRUE(kDoubled);
  TestWindow window({.kind = WindowKind::kTopLevel, .rect = kPlace, .visible = true});
  window.PaintIn(kRed);
  ASSERT_EQ(GetWindowScale(window.handle()), kScale);
  // The skinned windows cut their corners out of their shape.
  const Rect corners[] = {{0, 0, 3, 3}, {197, 147, 200, 150}};
  SetWindowCutOuts(window.handle(), corners);
  test::WaitForWindowManager();

  const Point far_corner = OnDisplay(kPlace.right - 5, kPlace.bottom - 5);
  EXPECT_TRUE(test::WaitUntil([&] {
    const test::ScreenShot shot;
    return shot.ColourAt(far_corner) == kRed &&
           shot.ColourAt(OnDisplay(kPlace.left + 5, kPlace.top + 5)) == kRed;
  }));
  const test::ScreenShot shot;
  // Cut out in the display's pixels too: all of the corner's point, not a quarter of it.
  EXPECT_NE(shot.ColourAt({kPlace.left * kScale + 5, kPlace.top * kScale + 5}), kRed);
  EXPECT_NE(shot.ColourAt({kPlace.right * kScale - 5, kPlace.bottom * kScale - 5}), kRed);

  test::ClickAt(far_corner);
  ASSERT_TRUE(test::WaitUntil([&] { return window.Count(kMsgLButtonUp) == 1; }));
  EXPECT_EQ(UnpackPoint(window.Seen(kMsgLButtonUp)[0].lparam),
            (Point{kPlace.width() - 5, kPlace.height() - 5}));
}

// Opaque red, with a hole of a point's width down its middle, where nothing is painted.
std::optional<intptr_t> PaintWithAHole(const Message& message) {
  if (message.id != kMsgPaint) return std::nullopt;
  cairo_t* cairo = reinterpret_cast<const PaintRequest*>(message.lparam)->dc.cairo;
  cairo_set_source_rgb(cairo, 1, 0, 0);
  cairo_rectangle(cairo, 0, 0, 100, 150);
  cairo_rectangle(cairo, 101, 0, 99, 150);
  cairo_fill(cairo);
  return 0;
}

// Without a compositor, a window whose paint has alpha is cut to what it painted.
TEST(WindowScale, ALayeredWindowIsCutToItsPaintAtTheScreensResolution) {
  TestWindow behind({.kind = WindowKind::kTopLevel, .rect = {0, 0, 400, 300}, .visible = true});
  behind.PaintIn(0x0000FF);
  TestWindow tip({.kind = WindowKind::kPopup, .rect = kPlace, .visible = true, .layered = true},
                 PaintWithAHole);
  const Point hole = OnDisplay(kPlace.left + 100, kPlace.top + 50);
  EXPECT_TRUE(test::WaitUntil([&] {
    const test::ScreenShot shot;
    return shot.ColourAt(OnDisplay(kPlace.right - 2, kPlace.bottom - 2)) == kRed &&
           shot.ColourAt(hole) == 0x0000FF && shot.ColourAt({hole.x + 1, hole.y}) == 0x0000FF &&
           shot.ColourAt({hole.x - 1, hole.y}) == kRed &&
           shot.ColourAt({hole.x + 2, hole.y}) == kRed;
  }));
}

}  // namespace
}  // namespace velmo::platform
