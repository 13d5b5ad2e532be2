/*
 * Tests windows from the outside: simulated pointer and key input goes in through the desktop, and
 * recorded messages, rectangles and screen colours are read back. Most input tests first wait for
 * a painted colour or for the foreground, because input sent earlier could miss the window. A
 * handler installed on a test window sees its messages and either answers with a value or returns
 * nullopt to leave the message to the usual handling. The later tests cover key routing into
 * hosted GTK widgets, and the order in which nested loops end and their windows are freed.
 */
#include "platform/window/window.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/delete_soon.h"
#include "platform/window/message_loop.h"
#include "platform/window/widget_host.h"
#include "tests/platform/window/test_window.h"
#include "tests/support/child_process.h"
#include "tests/support/wait.h"

namespace velmo::platform {
namespace {

using test::TestWindow;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;

// Edges again, so the window is 300 wide and 200 high.
constexpr Rect kPlace{100, 120, 400, 320};

WindowOptions TopLevelAt(const Rect& rect) {
  return {.kind = WindowKind::kTopLevel, .rect = rect, .visible = true};
}

// The rectangle counts from the parent's client area, not from the screen.
WindowOptions ChildOf(const Window& parent, const Rect& rect) {
  return {.kind = WindowKind::kChild, .parent = parent.handle(), .rect = rect, .visible = true};
}

// Turns a position counted from the rectangle's corner into a screen point, as the pointer and
// colour helpers need it.
Point Inside(const Rect& rect, int x, int y) { return {rect.left + x, rect.top + y}; }

// Polls, since painting follows later through messages. False means that the colour did not appear
// within the whole wait.
bool ShowsColour(Point point, uint32_t colour) {
  return test::WaitUntil([&] { return test::ScreenColourAt(point) == colour; });
}

// The window manager has mapped and placed it, and it has the keyboard.
void BringToFront(const Window& window) {
  SetForegroundWindow(window.handle());
  ASSERT_TRUE(test::WaitUntil([&] { return GetForegroundWindow() == window.handle(); }));
}

TEST(Window, OpensWherePlacedAndPaintsThroughMessages) {
  TestWindow window(TopLevelAt(kPlace));
  ASSERT_TRUE(IsWindow(window.handle()));
  window.PaintIn(kRed);

  EXPECT_TRUE(ShowsColour(Inside(kPlace, 150, 100), kRed));
  EXPECT_EQ(GetWindowRect(window.handle()), kPlace);
  EXPECT_EQ(GetClientRect(window.handle()), Rect::At({}, kPlace.size()));
  ASSERT_EQ(window.Count(kMsgCreate), 1);
  const auto sizes = window.Seen(kMsgSize);
  ASSERT_FALSE(sizes.empty());
  // The very first size message must already carry the real size: 400 - 100 by 320 - 120.
  EXPECT_EQ(UnpackPoint(sizes.front().lparam), (Point{300, 200}));
}

TEST(Window, RepaintsOnlyWhatWasInvalidated) {
  TestWindow window(TopLevelAt(kPlace));
  window.PaintIn(kRed);
  ASSERT_TRUE(ShowsColour(Inside(kPlace, 150, 100), kRed));
  // Handles paint messages still queued from opening, before the handler that records rectangles
  // is installed.
  test::DispatchQueuedMessages();

  const Rect part{10, 20, 50, 60};
  Rect painted;
  window.handler = [&](const Message& message) -> std::optional<intptr_t> {
    if (message.id == kMsgPaint)
      painted = reinterpret_cast<const PaintRequest*>(message.lparam)->rect;
    return std::nullopt;
  };
  // The window manager may still ask for a whole frame or two after the window appeared.
  for (int attempt = 0; attempt < 5 && painted != part; ++attempt) {
    // Cleared before each attempt, so that the wait ends on a new paint and not on the rectangle
    // of the previous one. A whole-frame paint just uses up an attempt; after five the check below
    // decides.
    painted = {};
    InvalidateRect(window.handle(), part);
    ASSERT_TRUE(test::WaitUntil([&] { return !painted.IsEmpty(); }));
  }
  EXPECT_EQ(painted, part);
}

// A menu is made hidden on its first click and shown at once, with a loop of its own.
TEST(Window, PopupShownFromAClickPaintsInItsOwnLoop) {
  TestWindow owner(TopLevelAt(kPlace));
  owner.PaintIn(kRed);
  ASSERT_TRUE(ShowsColour(Inside(kPlace, 10, 10), kRed));
  const Rect place{500, 500, 585, 553};
  bool seen = false;
  owner.handler = [&](const Message& message) -> std::optional<intptr_t> {
    if (message.id != kMsgLButtonUp) return std::nullopt;
    // Lives only within this handler, so everything about it must be checked before the return,
    // while the owner is still in the middle of its own click message.
    TestWindow popup({.kind = WindowKind::kPopup,
                      .parent = owner.handle(),
                      .rect = {0, 0, 85, 1},
                      .resizable = false,
                      .maximizable = false});
    popup.PaintIn(kGreen);
    MoveWindow(popup.handle(), place);
    ShowWindow(popup.handle(), true);
    InvalidateWindow(popup.handle());
    // The pop-up was made 85 by 1, so a point 50 rows down is green only if both the move and the
    // repaint took effect in here.
    seen = ShowsColour(Inside(place, 80, 50), kGreen);
    return 0;
  };
  test::ClickAt(Inside(kPlace, 50, 50));
  ASSERT_TRUE(test::WaitUntil([&] { return owner.Count(kMsgLButtonUp) > 0; }));
  EXPECT_TRUE(seen);
}

TEST(Window, ChildPaintsInsideItsParentAndTakesItsClicks) {
  TestWindow parent(TopLevelAt(kPlace));
  parent.PaintIn(kBlue);
  const Rect child_place{50, 40, 150, 120};
  TestWindow child(ChildOf(parent, child_place));
  child.PaintIn(kGreen);
  // The child begins 50,40 inside the parent, so this point is 10,10 in the child.
  ASSERT_TRUE(ShowsColour(Inside(kPlace, 60, 50), kGreen));
  ASSERT_TRUE(ShowsColour(Inside(kPlace, 10, 10), kBlue));
  // Reported in screen coordinates: 50,40 to 150,120 in the parent becomes 150,160 to 250,240.
  EXPECT_EQ(GetWindowRect(child.handle()), child_place.Offset(kPlace.left, kPlace.top));
  EXPECT_EQ(GetParent(child.handle()), parent.handle());
  EXPECT_EQ(GetTopLevelWindow(child.handle()), parent.handle());
  EXPECT_TRUE(IsChildWindow(parent.handle(), child.handle()));

  test::ClickAt(Inside(kPlace, 60, 50));
  ASSERT_TRUE(test::WaitUntil([&] { return child.Count(kMsgLButtonUp) == 1; }));
  const auto downs = child.Seen(kMsgLButtonDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(UnpackPoint(downs[0].lparam), (Point{10, 10}));
  // The message has the click twice: lparam counts from the child's corner, cursor from the
  // screen's.
  EXPECT_EQ(downs[0].cursor, Inside(kPlace, 60, 50));
  EXPECT_EQ(parent.Count(kMsgLButtonDown), 0);

  // Both points lie outside the child, so it has to hear that the pointer left, and the moves have
  // to reach the parent.
  test::MovePointer(Inside(kPlace, 10, 10));
  test::MovePointer(Inside(kPlace, 12, 12));
  EXPECT_TRUE(test::WaitUntil([&] { return child.Count(kMsgMouseLeave) > 0; }));
  EXPECT_TRUE(test::WaitUntil([&] { return parent.Count(kMsgMouseMove) > 0; }));
}

TEST(Window, KeysGoToTheWindowWithTheFocus) {
  TestWindow parent(TopLevelAt(kPlace));
  TestWindow child(ChildOf(parent, {0, 0, 100, 100}));
  BringToFront(parent);
  SetFocus(child.handle());
  EXPECT_EQ(GetFocus(), child.handle());

  test::PressKeys("ctrl+F5");
  // Two releases, ctrl and F5, mean that both presses have arrived as well. Ctrl went down first,
  // so F5 is the second entry.
  ASSERT_TRUE(test::WaitUntil([&] { return child.Count(kMsgKeyUp) >= 2; }));
  const auto downs = child.Seen(kMsgKeyDown);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[1].wparam, kKeyF5);
  EXPECT_EQ(UnpackKeyStroke(downs[1].lparam), (KeyStroke{GDK_KEY_F5, kModControl}));
  EXPECT_EQ(parent.Count(kMsgKeyDown), 0);
}

// Answers as a frameless window with a caption band and resize borders does.
std::optional<intptr_t> HitTestLikeASkin(const Window& window, const Message& message) {
  if (message.id != kMsgHitTest) return std::nullopt;
  const Rect rect = GetWindowRect(window.handle());
  const Point point = UnpackPoint(message.lparam);
  // The corner is tested first, for otherwise it would count as client area. Both sides compare
  // screen coordinates: a press at 398,318 is 2 away from the edges 400 and 320 and so takes hold
  // of the corner.
  if (rect.right - point.x <= 5 && rect.bottom - point.y <= 5) return kHitBottomRight;
  return point.y - rect.top < 30 ? kHitCaption : kHitClient;
}

// Moves in four equal steps with the button held. Multiplying before dividing makes the last step
// land exactly on the target; going from 100 to 220 passes 130, 160 and 190.
void Drag(Point from, Point to) {
  test::MovePointer(from);
  test::PressButton();
  for (int step = 1; step <= 4; ++step) {
    test::MovePointer({from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4});
  }
  test::ReleaseButton();
}

TEST(Window, DraggingTheCaptionMovesTheWindowThroughTheWindowManager) {
  TestWindow window(TopLevelAt(kPlace));
  window.handler = [&](const Message& message) { return HitTestLikeASkin(window, message); };
  window.PaintIn(kRed);
  ASSERT_TRUE(ShowsColour(Inside(kPlace, 100, 10), kRed));

  Drag(Inside(kPlace, 100, 10), Inside(kPlace, 220, 90));
  // The window follows the pointer's travel: 220 - 100 across and 90 - 10 down.
  const Rect moved = kPlace.Offset(120, 80);
  EXPECT_TRUE(test::WaitUntil([&] { return GetWindowRect(window.handle()) == moved; }));
  EXPECT_EQ(UnpackPoint(window.Seen(kMsgMove).back().lparam), moved.origin());
  EXPECT_TRUE(ShowsColour(Inside(moved, 150, 150), kRed));
}

TEST(Window, DraggingTheCornerResizesTheWindow) {
  TestWindow window(TopLevelAt(kPlace));
  window.handler = [&](const Message& message) { return HitTestLikeASkin(window, message); };
  window.PaintIn(kRed);
  ASSERT_TRUE(ShowsColour(Inside(kPlace, 100, 10), kRed));

  // The press is 2 inside the corner and the release 98 and 58 beyond it, so the pointer travels
  // 100 by 60 and the size grows from 300 by 200 to 400 by 260.
  Drag({kPlace.right - 2, kPlace.bottom - 2}, {kPlace.right + 98, kPlace.bottom + 58});
  const Rect grown{kPlace.left, kPlace.top, kPlace.right + 100, kPlace.bottom + 60};
  EXPECT_TRUE(test::WaitUntil([&] { return GetWindowRect(window.handle()) == grown; }));
  EXPECT_EQ(UnpackPoint(window.Seen(kMsgSize).back().lparam), (Point{400, 260}));
  // This point was outside the old window, so red shows that the added area was painted too.
  EXPECT_TRUE(ShowsColour({grown.right - 10, grown.bottom - 10}, kRed));
}

TEST(Window, ResizingStopsAtTheSmallestSizeThatTheWindowAllows) {
  TestWindow window(TopLevelAt(kPlace));
  window.handler = [&](const Message& message) -> std::optional<intptr_t> {
    if (message.id == kMsgGetMinMaxInfo) {
      // The lparam points to a structure that the handler fills in; returning 0 marks the question
      // as answered.
      reinterpret_cast<MinMaxInfo*>(message.lparam)->min_size = {235, 100};
      return 0;
    }
    return HitTestLikeASkin(window, message);
  };
  // The window asks again each time it is shown.
  ShowWindow(window.handle(), false);
  ShowWindow(window.handle(), true);
  window.PaintIn(kRed);
  ASSERT_TRUE(ShowsColour(Inside(kPlace, 100, 10), kRed));

  // The travel of -248 by -148 would leave a window of 52 by 52. It has to stop at 235 by 100,
  // with its top left corner unmoved.
  Drag({kPlace.right - 2, kPlace.bottom - 2}, {kPlace.left + 50, kPlace.top + 50});
  EXPECT_TRUE(test::WaitUntil([&] {
    return GetWindowRect(window.handle()) == Rect::At(kPlace.origin(), {235, 100});
  }));
}

TEST(Window, SecondPressSoonAfterIsADoubleClick) {
  TestWindow window(TopLevelAt(kPlace));
  window.handler = [&](const Message& message) { return HitTestLikeASkin(window, message); };
  window.PaintIn(kRed);
  ASSERT_TRUE(ShowsColour(Inside(kPlace, 100, 10), kRed));
  int most_ms = 0;
  // The limit is a setting of the desktop, so the slow pair is timed from it rather than from a
  // fixed number.
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &most_ms, nullptr);
  const std::chrono::milliseconds soon(50);
  const std::chrono::milliseconds late(most_ms + 100);

  test::ClickTwice(Inside(kPlace, 100, 100), soon);
  test::ClickTwice(Inside(kPlace, 100, 100), late);
  test::ClickTwice(Inside(kPlace, 100, 10), soon);
  // The last event awaited, so the clicks before it have been counted by now. The quick pair gives
  // one press and one double click, the slow pair two presses, which makes three; the pair on the
  // caption counts separately.
  ASSERT_TRUE(test::WaitUntil([&] { return window.Count(kMsgNcLButtonDblClk) == 1; }));
  EXPECT_EQ(window.Count(kMsgLButtonDown), 3);
  ASSERT_EQ(window.Count(kMsgLButtonDblClk), 1);
  EXPECT_EQ(UnpackPoint(window.Seen(kMsgLButtonDblClk)[0].lparam), (Point{100, 100}));
  EXPECT_EQ(window.Count(kMsgNcLButtonDown), 1);
  const Message caption = window.Seen(kMsgNcLButtonDblClk)[0];
  EXPECT_EQ(caption.wparam, uintptr_t{kHitCaption});
  // Caption messages carry a screen point, unlike those of the client area, which count from the
  // window's corner.
  EXPECT_EQ(UnpackPoint(caption.lparam), Inside(kPlace, 100, 10));
}

TEST(Window, PlacesFromOutsideAreKeptWithinWhatTheDisplayTakes) {
  TestWindow window(TopLevelAt(kPlace));
  TestWindow child(ChildOf(window, {0, 0, 10, 10}));
  // The largest signed 16-bit number, as X keeps window coordinates in 16 bits.
  constexpr int kMost = 32767;
  const struct {
    Rect asked;
    Rect kept;
  } cases[] = {
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-kMost, -kMost, 0, 0}},
      {{10, 20, 10 + 100000, 20 + 50}, {10, 20, 10 + kMost, 70}},
      {{50, 50, 40, 40}, {50, 50, 51, 51}},
  };
  // The first case would overflow an int if its width were simply subtracted. It is kept at -32767
  // with a size of 32767, which puts the far edge at 0. The last case has a negative size and
  // becomes 1 by 1 at its own corner.
  for (const auto& each : cases) {
    MoveWindow(window.handle(), each.asked);
    EXPECT_EQ(GetWindowRect(window.handle()), each.kept);
  }
  // A child may be empty, unlike a top-level window: a negative size here reads back as nothing,
  // not as 1 by 1.
  MoveWindow(child.handle(), {5, 5, 0, 0});
  EXPECT_EQ(GetClientRect(child.handle()), Rect{});
  MoveWindow(child.handle(), {0, 0, INT_MAX, 10});
  EXPECT_EQ(GetClientRect(child.handle()), (Rect{0, 0, kMost, 10}));
  test::DispatchQueuedMessages();
}

TEST(Window, HostedWidgetGetsKeysThatTheLoopLetsThrough) {
  TestWindow parent(TopLevelAt(kPlace));
  TestWindow child(ChildOf(parent, {10, 10, 210, 50}));
  GtkWidget* entry = gtk_entry_new();
  HostWidget(child.handle(), entry);
  BringToFront(parent);
  SetFocus(child.handle());

  std::string text_when_b_arrived;
  // The hook sees a key before the hosted widget does, and returning true keeps the key from it.
  // So x never reaches the entry, and when b arrives the text is still "a".
  test::SetLoopHook([&](const Message& message) {
    if (message.id != kMsgKeyDown) return false;
    const KeyStroke stroke = UnpackKeyStroke(message.lparam);
    if (stroke.symbol == GDK_KEY_b) text_when_b_arrived = gtk_entry_get_text(GTK_ENTRY(entry));
    return stroke.symbol == GDK_KEY_x;
  });
  test::TypeText("axb");
  EXPECT_TRUE(
      test::WaitUntil([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(entry))) == "ab"; }));
  EXPECT_EQ(text_when_b_arrived, "a");
  // The hook refers to local variables, so it must be removed before they go out of scope.
  test::SetLoopHook(nullptr);
}

TEST(Window, InputMethodComposesInTheHostedWidget) {
  // Chosen before the entry is created, so that the result does not depend on the input method of
  // the desktop.
  g_object_set(gtk_settings_get_default(), "gtk-im-module", "gtk-im-context-simple", nullptr);
  TestWindow parent(TopLevelAt(kPlace));
  TestWindow child(ChildOf(parent, {10, 10, 210, 50}));
  GtkWidget* entry = gtk_entry_new();
  HostWidget(child.handle(), entry);
  BringToFront(parent);
  SetFocus(child.handle());

  int keys_through_the_loop = 0;
  test::SetLoopHook([&](const Message& message) {
    keys_through_the_loop += message.id == kMsgKeyDown;
    return false;
  });
  // The toolkit's own input method: a character by its code.
  test::PressKeys("ctrl+shift+u");
  // 4f60 is the character's Unicode code in hexadecimal, and the space ends the entry.
  test::TypeText("4f60 ");
  EXPECT_TRUE(
      test::WaitUntil([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(entry))) == "你"; }));
  // Six are the u, the four digits and the space; ctrl and shift may add to them. Keys that the
  // input method uses up must pass through the loop too.
  EXPECT_GE(keys_through_the_loop, 6);
  test::SetLoopHook(nullptr);
}

// Runs until the window has gone, as a modal window's loop does.
void RunModalLoop(WindowHandle window) {
  const NestedLoop modal;
  // The window is checked before the next message is fetched, so the loop ends straight after the
  // dispatch that destroyed it and not one message later.
  Message message;
  while (IsWindow(window) && GetMessage(message)) DispatchMessage(message);
}

TEST(Window, ModalLoopsNestAndUnwindBeforeTheirWindowsAreFreed) {
  auto outer = std::make_unique<TestWindow>(TopLevelAt(kPlace));
  auto inner = std::make_unique<TestWindow>(WindowOptions{.kind = WindowKind::kPopup,
                                                          .parent = outer->handle(),
                                                          .rect = {150, 150, 250, 250},
                                                          .visible = true});
  // The handles are copied because the destroy handler moves both pointers away while the two
  // loops still need to ask about their windows.
  const WindowHandle outer_handle = outer->handle();
  const WindowHandle inner_handle = inner->handle();
  std::weak_ptr<TestWindow> inner_watch;
  std::vector<std::string> order;

  // The owner is closed from inside the inner loop, which ends both loops; the windows are freed
  // only once the stack has unwound.
  outer->handler = [&](const Message& message) -> std::optional<intptr_t> {
    // The outer loop dispatches this message, and the inner loop runs inside it. The close posted
    // first is therefore handled by the inner loop, two loops deep.
    if (message.id == kMsgUser) {
      order.push_back("inner loop running");
      PostMessage(outer_handle, kMsgSysCommand, kSysClose);
      RunModalLoop(inner_handle);
      order.push_back("inner loop ended");
      EXPECT_FALSE(inner_watch.expired());
      return 0;
    }
    if (message.id == kMsgDestroy) {
      order.push_back("destroyed");
      EXPECT_FALSE(IsWindow(inner_handle));
      // Shared ownership lets a weak pointer observe when the object is freed. The outer window is
      // handed over as well, while its own handler is still running, so it must not be freed
      // before this call returns.
      std::shared_ptr<TestWindow> kept = std::move(inner);
      inner_watch = kept;
      DeleteSoon(std::move(kept));
      DeleteSoon(std::shared_ptr<TestWindow>(std::move(outer)));
    }
    return std::nullopt;
  };
  PostMessage(outer_handle, kMsgUser);
  RunModalLoop(outer_handle);
  order.push_back("outer loop ended");
  EXPECT_FALSE(inner_watch.expired());
  // Only here, with no modal loop left on the stack, is the deferred deletion carried out; the
  // checks on both sides pin down that moment.
  test::DispatchQueuedMessages();
  EXPECT_TRUE(inner_watch.expired());
  EXPECT_EQ(order, (std::vector<std::string>{"inner loop running", "destroyed", "inner loop ended",
                                             "outer loop ended"}));
}

}  // namespace
}  // namespace velmo::platform
