#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/window/tooltip.h"
#include "platform/window/window.h"
#include "tests/platform/window/test_window.h"
#include "tests/support/child_process.h"
#include "tests/support/wait.h"

namespace velmo::platform {
namespace {

using test::TestWindow;

constexpr Rect kBehind{50, 50, 650, 550};
constexpr Rect kPlace{100, 100, 300, 300};
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;

WindowOptions TopLevelAt(const Rect& rect) {
  return {.kind = WindowKind::kTopLevel, .rect = rect, .visible = true};
}

bool ShowsColour(Point point, uint32_t colour) {
  return test::WaitUntil([&] { return test::ScreenColourAt(point) == colour; });
}

// A blue window with a red one in front of it.
struct Scene {
  Scene() : behind(TopLevelAt(kBehind)) {
    behind.PaintIn(kBlue);
    EXPECT_TRUE(ShowsColour({kBehind.left + 10, kBehind.top + 10}, kBlue));
  }
  TestWindow behind;
};

TEST(WindowLook, CutOutsShowWhatLiesBehind) {
  Scene scene;
  TestWindow window(TopLevelAt(kPlace));
  window.PaintIn(kRed);
  const Point corner{kPlace.left + 1, kPlace.top + 1};
  const Point far_corner{kPlace.right - 2, kPlace.bottom - 2};
  ASSERT_TRUE(ShowsColour(corner, kRed));

  const Rect cut_outs[] = {{0, 0, 3, 3}, {197, 197, 200, 200}};
  SetWindowCutOuts(window.handle(), cut_outs);
  // What shows there now is painted afresh, so no pixels are left over from before.
  scene.behind.PaintIn(kGreen);
  EXPECT_TRUE(ShowsColour(corner, kGreen));
  EXPECT_TRUE(ShowsColour(far_corner, kGreen));
  EXPECT_EQ(test::ScreenColourAt({kPlace.left + 4, kPlace.top + 1}), kRed);

  SetWindowCutOuts(window.handle(), {});
  EXPECT_TRUE(ShowsColour(corner, kRed));
}

// Screenshot tools picture a screen visual by visual, and take a window that lies within another of
// its visual for a part of that one; so a window over another of this process came out black.
TEST(WindowLook, AWindowInFrontShowsOnAPictureOfTheScreen) {
  struct Case {
    const char* name;
    WindowKind kind;
    bool owned;
  };
  Scene scene;
  for (const Case& each :
       {Case{"owned", WindowKind::kTopLevel, true}, Case{"alone", WindowKind::kTopLevel, false},
        Case{"pop-up", WindowKind::kPopup, true}}) {
    SCOPED_TRACE(each.name);
    const Point middle{kPlace.left + 100, kPlace.top + 100};
    // The window of the case before has gone and what lies behind has painted itself again.
    ASSERT_TRUE(ShowsColour(middle, kBlue));
    TestWindow window({.kind = each.kind,
                       .parent = each.owned ? scene.behind.handle() : WindowHandle::kNone,
                       .rect = kPlace,
                       .visible = true});
    window.PaintIn(kRed);
    ASSERT_TRUE(ShowsColour(middle, kRed));

    const test::ScreenShot shot;
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.ColourAt(middle), kRed);
    EXPECT_EQ(shot.ColourAt({kBehind.left + 10, kBehind.top + 10}), kBlue);
  }
}

// Opaque red in the middle, green at a quarter's opacity along the left edge.
std::optional<intptr_t> PaintTip(const Message& message) {
  if (message.id != kMsgPaint) return std::nullopt;
  cairo_t* cairo = reinterpret_cast<const PaintRequest*>(message.lparam)->dc.cairo;
  cairo_set_source_rgba(cairo, 0, 1, 0, 0.25);
  cairo_rectangle(cairo, 0, 0, 20, 200);
  cairo_fill(cairo);
  cairo_set_source_rgb(cairo, 1, 0, 0);
  cairo_rectangle(cairo, 50, 50, 100, 100);
  cairo_fill(cairo);
  return 0;
}

bool IsComposited() { return gdk_screen_is_composited(gdk_screen_get_default()); }

// A compositor that runs for as long as the object lives, or none.
std::unique_ptr<test::ChildProcess> StartCompositor(bool wanted) {
  if (!wanted) return nullptr;
  auto compositor =
      std::make_unique<test::ChildProcess>(std::vector<std::string>{"xcompmgr", "-n"});
  EXPECT_TRUE(test::WaitUntil(IsComposited));
  return compositor;
}

class LayeredWindow : public testing::TestWithParam<bool> {};

TEST_P(LayeredWindow, LooksRightWithAndWithoutACompositor) {
  const auto compositor = StartCompositor(GetParam());
  Scene scene;
  TestWindow tip({.kind = WindowKind::kPopup, .rect = kPlace, .visible = true, .layered = true},
                 PaintTip);
  ASSERT_TRUE(ShowsColour({kPlace.left + 100, kPlace.top + 100}, kRed));

  // Where nothing was painted the window is not there at all.
  scene.behind.PaintIn(kGreen);
  EXPECT_TRUE(ShowsColour({kPlace.left + 30, kPlace.top + 30}, kGreen));
  scene.behind.PaintIn(kBlue);
  ASSERT_TRUE(ShowsColour({kPlace.left + 30, kPlace.top + 30}, kBlue));
  const uint32_t faint = test::ScreenColourAt({kPlace.left + 10, kPlace.top + 100});
  if (GetParam()) {
    // Blended with the blue behind it.
    EXPECT_GT(faint >> 8 & 0xFF, 0x20u);
    EXPECT_GT(faint & 0xFF, 0x80u);
  } else {
    // Less than half opaque: cut away.
    EXPECT_EQ(faint, kBlue);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowLook, LayeredWindow, testing::Bool(),
                         [](const auto& info) { return info.param ? "Composited" : "Plain"; });

std::string FindText(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  std::string text;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* each = children; each && text.empty(); each = each->next) {
      text = FindText(GTK_WIDGET(each->data));
    }
    g_list_free(children);
  }
  return text;
}

// The toolkit's window of the tooltip on the screen, or null.
GtkWidget* ShownToolTipWindow() {
  GtkWidget* shown = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* each = windows; each; each = each->next) {
    GtkWidget* window = GTK_WIDGET(each->data);
    if (gtk_widget_get_mapped(window) &&
        G_OBJECT_TYPE_NAME(window) == std::string("GtkTooltipWindow")) {
      shown = window;
    }
  }
  g_list_free(windows);
  return shown;
}

// The text of the tooltip on the screen, or nothing.
std::string ShownToolTip() {
  GtkWidget* window = ShownToolTipWindow();
  return window ? FindText(window) : std::string();
}

// Where the tooltip is on the screen; empty while there is none.
Rect ShownToolTipRect() {
  GtkWidget* window = ShownToolTipWindow();
  GdkWindow* native = window ? gtk_widget_get_window(window) : nullptr;
  if (!native) return {};
  int x = 0;
  int y = 0;
  gdk_window_get_origin(native, &x, &y);
  return Rect::At({x, y}, {gdk_window_get_width(native), gdk_window_get_height(native)});
}

TEST(WindowLook, ToolTipsShowForTheirPartOfTheWindow) {
  TestWindow window(TopLevelAt(kPlace));
  window.PaintIn(kRed);
  ASSERT_TRUE(ShowsColour({kPlace.left + 100, kPlace.top + 100}, kRed));
  const int close = 0;
  const int maximise = 0;
  AddToolTip(window.handle(), &close, {170, 4, 199, 28}, u"关闭");
  AddToolTip(window.handle(), &maximise, {140, 4, 164, 28}, u"最大化");

  test::MovePointer({kPlace.left + 180, kPlace.top + 10});
  test::MovePointer({kPlace.left + 181, kPlace.top + 11});
  EXPECT_TRUE(test::WaitUntil([] { return ShownToolTip() == "关闭"; }));
  AddToolTip(window.handle(), &close, {170, 4, 199, 28}, u"还原");
  test::MovePointer({kPlace.left + 150, kPlace.top + 10});
  test::MovePointer({kPlace.left + 151, kPlace.top + 11});
  EXPECT_TRUE(test::WaitUntil([] { return ShownToolTip() == "最大化"; }));
  test::MovePointer({kPlace.left + 180, kPlace.top + 10});
  test::MovePointer({kPlace.left + 181, kPlace.top + 11});
  EXPECT_TRUE(test::WaitUntil([] { return ShownToolTip() == "还原"; }));
}

// The theme's tooltip wants a window with alpha, which it gets only from some window managers, and
// came out as an opaque black box without one.
class ToolTipLook : public testing::TestWithParam<bool> {};

TEST_P(ToolTipLook, IsPaleWithDarkTextWithAndWithoutACompositor) {
  const auto compositor = StartCompositor(GetParam());
  TestWindow window(TopLevelAt(kPlace));
  window.PaintIn(kBlue);
  ASSERT_TRUE(ShowsColour({kPlace.left + 100, kPlace.top + 100}, kBlue));
  const int tool = 0;
  AddToolTip(window.handle(), &tool, {0, 0, 200, 200}, u"标签页 Tab");
  test::MovePointer({kPlace.left + 50, kPlace.top + 50});
  test::MovePointer({kPlace.left + 51, kPlace.top + 51});
  ASSERT_TRUE(test::WaitUntil([] { return ShownToolTip() == "标签页 Tab"; }));
  Rect tip;
  ASSERT_TRUE(test::WaitUntil([&] {
    tip = ShownToolTipRect();
    return !tip.IsEmpty() && test::ScreenColourAt({tip.left + 3, tip.top + 3}) == 0xFFFFFF;
  }));
  // What the screen shows, once the tooltip has been painted all over.
  struct Count {
    int black = 0;
    int pale = 0;
    int edge = 0;
    int text = 0;
  };
  const auto count = [&tip] {
    Count found;
    for (int y = tip.top; y < tip.bottom; ++y) {
      for (int x = tip.left; x < tip.right; ++x) {
        const uint32_t colour = test::ScreenColourAt({x, y});
        const int red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
        if (red < 0x20 && green < 0x20 && blue < 0x20) ++found.black;
        if (red >= 0xF0 && green >= 0xF0 && blue >= 0xF0) ++found.pale;
        if (colour == 0xA0A0A0) ++found.edge;
        if (red == green && green == blue && red < 0x90) ++found.text;
      }
    }
    return found;
  };
  const int area = tip.width() * tip.height();
  Count found;
  EXPECT_TRUE(test::WaitUntil([&] {
    found = count();
    return found.pale > area / 2;
  }));
  EXPECT_EQ(found.black, 0);
  EXPECT_GT(found.edge, tip.width());
  EXPECT_GT(found.text, 10) << "The text is dark";
  RemoveToolTip(window.handle(), &tool);
}

INSTANTIATE_TEST_SUITE_P(WindowLook, ToolTipLook, testing::Bool(),
                         [](const auto& info) { return info.param ? "Composited" : "Plain"; });

}  // namespace
}  // namespace velmo::platform
