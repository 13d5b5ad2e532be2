/*
 * Puts windows through state changes and checks each from two sides: the properties and pixels
 * that the desktop shows, and the messages that the window recorded. The window manager answers in
 * its own time, so a test asks for a change, polls until the change is visible, and only then
 * reads rectangles or recorded messages. Properties are looked up by window title, so a test that
 * reads them sets its title first. All windows share one desktop at fixed coordinates, which are
 * chosen so that a click or a colour probe hits exactly one of them.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "platform/base/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"
#include "tests/platform/window/test_window.h"
#include "tests/support/desktop.h"
#include "tests/support/private_home.h"
#include "tests/support/wait.h"

namespace velmo::platform {
namespace {

using test::TestWindow;

// The four numbers are edges, not a size: left, top, right, bottom. The window is therefore 400
// wide and 300 high.
constexpr Rect kPlace{100, 120, 500, 420};
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

WindowOptions TopLevelAt(const Rect& rect) {
  return {.kind = WindowKind::kTopLevel, .rect = rect, .visible = true};
}

// Searches the property's text, so false means only that the name was not in what was read.
// Waiting for a state to go would succeed at once if it had never been set, hence the tests first
// wait to see it appear.
bool HasState(const std::string& title, const std::string& state) {
  return test::GetWindowProperty(title, "_NET_WM_STATE").find(state) != std::string::npos;
}

TEST(WindowState, TitleAndIconReachTheWindowManager) {
  TestWindow window(TopLevelAt(kPlace));
  // The title mixes Latin and Chinese letters, so it reads back correctly only if the UTF-16 given
  // here arrives as proper UTF-8.
  SetWindowText(window.handle(), u"Velmo 应用");
  const auto icon =
      test::GetBinFolder().parent_path() / "webappwin_res" / "Velmoicon" / "icon_32X32.png";
  EXPECT_TRUE(SetWindowIcon(window.handle(), IconSize::kBig, Utf8ToWide(icon.string())));
  // A file that cannot be loaded gives false and must leave the big icon alone: the 32 x 32
  // picture is still looked for after this call.
  EXPECT_FALSE(SetWindowIcon(window.handle(), IconSize::kSmall, u"no\\such.png"));

  // The quotation marks belong to the search, so the property has to hold exactly this title and
  // not a longer one that contains it.
  ASSERT_TRUE(test::WaitUntil([] {
    return test::GetWindowProperty("Velmo 应用", "_NET_WM_NAME").find("\"Velmo 应用\"") !=
           std::string::npos;
  }));
  EXPECT_NE(test::GetWindowProperty("Velmo 应用", "_NET_WM_ICON").find("32 x 32"),
            std::string::npos);
}

// Once the window manager is done with the change, the window has heard of it once, with the size
// that it has now.
void ExpectToldOnce(TestWindow& window, SizeKind kind) {
  test::WaitForWindowManager();
  // Longer than a new state waits for its place.
  const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  (void)test::WaitUntil([&] { return std::chrono::steady_clock::now() > settled; });
  // Read only after the pause, so that a second message arriving late is in the list and breaks
  // the count.
  const auto told = window.Seen(kMsgSize);
  // A failure here returns from this helper alone. The calling test goes on, and the messages are
  // then not forgotten, so the next count fails as well.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wparam, kind);
  const Rect place = GetWindowRect(window.handle());
  // The size travels packed as a point, with the width as x and the height as y. A minimised
  // window is held to the same rule as the others.
  EXPECT_EQ(UnpackPoint(told[0].lparam), (Point{place.width(), place.height()}));
  // Empties the record so that the next change is counted from zero.
  window.Forget();
}

TEST(WindowState, MaximisesMinimisesAndRestoresTellingEachChangeOnce) {
  TestWindow window(TopLevelAt(kPlace));
  SetWindowText(window.handle(), u"sizes");
  // Opening the window brings size messages of its own. The test waits until the window is managed
  // and then forgets them, or they would be counted with the first change.
  ASSERT_TRUE(test::WaitUntil([] {
    return test::GetWindowProperty("sizes", "WM_STATE").find("Normal") != std::string::npos;
  }));
  test::WaitForWindowManager();
  window.Forget();

  // Posting only queues the command, so each step waits for the state itself before it counts what
  // was told.
  PostMessage(window.handle(), kMsgSysCommand, kSysMinimize);
  ASSERT_TRUE(test::WaitUntil([&] { return IsIconic(window.handle()); }));
  ExpectToldOnce(window, kSizeMinimized);
  PostMessage(window.handle(), kMsgSysCommand, kSysRestore);
  ASSERT_TRUE(test::WaitUntil([&] { return !IsIconic(window.handle()); }));
  ExpectToldOnce(window, kSizeRestored);

  PostMessage(window.handle(), kMsgSysCommand, kSysMaximize);
  ASSERT_TRUE(test::WaitUntil([&] {
    return IsZoomed(window.handle()) && GetWindowRect(window.handle()) == GetWorkArea();
  }));
  ExpectToldOnce(window, kSizeMaximized);

  PostMessage(window.handle(), kMsgSysCommand, kSysRestore);
  // Restoring has to bring back the exact rectangle from before, 100,120 to 500,420, and not
  // merely end the maximised state.
  ASSERT_TRUE(test::WaitUntil(
      [&] { return !IsZoomed(window.handle()) && GetWindowRect(window.handle()) == kPlace; }));
  ExpectToldOnce(window, kSizeRestored);
}

TEST(WindowState, StaysOnTopAndFlashesUntilActivated) {
  // This window starts at x = 600, clear of the other one, which ends at 500. It is there to hold
  // the foreground, so that the flashing window is not the active one when it asks for attention.
  TestWindow other(TopLevelAt({600, 100, 800, 300}));
  TestWindow window(TopLevelAt(kPlace));
  SetWindowText(window.handle(), u"state");
  SetTopmost(window.handle(), true);
  EXPECT_TRUE(test::WaitUntil([] { return HasState("state", "_NET_WM_STATE_ABOVE"); }));
  SetTopmost(window.handle(), false);
  EXPECT_TRUE(test::WaitUntil([] { return !HasState("state", "_NET_WM_STATE_ABOVE"); }));

  SetForegroundWindow(other.handle());
  ASSERT_TRUE(test::WaitUntil([&] { return GetForegroundWindow() == other.handle(); }));
  FlashWindow(window.handle());
  EXPECT_TRUE(test::WaitUntil([] { return HasState("state", "_NET_WM_STATE_DEMANDS_ATTENTION"); }));
  // Activation alone has to end the request for attention; nothing else here takes it back.
  SetForegroundWindow(window.handle());
  EXPECT_TRUE(
      test::WaitUntil([] { return !HasState("state", "_NET_WM_STATE_DEMANDS_ATTENTION"); }));
}

TEST(WindowState, ActivationMovesBetweenWindowsAndTellsTheProcess) {
  TestWindow first(TopLevelAt({100, 100, 400, 300}));
  TestWindow second(TopLevelAt({500, 100, 800, 300}));
  // The window manager gives each window the keyboard as it opens it; until it reaches the last,
  // the first may be active for a moment already.
  ASSERT_TRUE(test::WaitUntil([&] { return GetForegroundWindow() == second.handle(); }));
  SetForegroundWindow(first.handle());
  ASSERT_TRUE(test::WaitUntil([&] { return GetForegroundWindow() == first.handle(); }));
  ASSERT_TRUE(test::WaitUntil([&] { return second.Count(kMsgActivateApp) == 1; }));
  // The second window hears once that the process came to the front, and wparam 1 stands for
  // coming, as 0 does for going.
  EXPECT_EQ(second.Seen(kMsgActivateApp)[0].wparam, 1u);
  // The last message counts, not the first, since this window may have been activated and
  // deactivated while the two were opening.
  EXPECT_EQ(first.Seen(kMsgActivate).back().wparam, 1u);

  // This point is inside the second window, which spans 500 to 800, and beyond the first, which
  // ends at x = 400.
  test::ClickAt({650, 200});
  ASSERT_TRUE(test::WaitUntil([&] { return GetForegroundWindow() == second.handle(); }));
  EXPECT_EQ(first.Seen(kMsgActivate).back().wparam, 0u);
  EXPECT_EQ(second.Seen(kMsgActivate).back().wparam, 1u);
  // A count that must not grow cannot be waited for. Whatever is still queued is dispatched first,
  // so that a superfluous message would show in the count.
  test::DispatchQueuedMessages();
  // Activation went from one window of the process to another: the process stayed in front.
  EXPECT_EQ(second.Count(kMsgActivateApp), 1);
}

TEST(WindowState, PopupLosesTheUsersAttentionToAClickElsewhere) {
  TestWindow frame(TopLevelAt(kPlace));
  // A pop-up's rectangle is in screen coordinates even though it has a parent: blue is expected at
  // 200,200, while a place relative to the frame would begin only at 250,270.
  TestWindow menu({.kind = WindowKind::kPopup,
                   .parent = frame.handle(),
                   .rect = {150, 150, 250, 250},
                   .visible = true});
  menu.PaintIn(kBlue);
  frame.PaintIn(kRed);
  ASSERT_TRUE(test::WaitUntil([] { return test::ScreenColourAt({200, 200}) == kBlue; }));

  test::ClickAt({200, 200});
  ASSERT_TRUE(test::WaitUntil([&] { return menu.Count(kMsgLButtonUp) == 1; }));
  // A click on the pop-up itself must not count as an activation change. With zero established
  // here, the one message awaited next can only come from the click outside.
  EXPECT_EQ(menu.Count(kMsgActivate), 0);
  // This point is on the frame, which reaches to 500,420, but outside the pop-up, which ends at
  // 250,250.
  test::ClickAt({400, 400});
  ASSERT_TRUE(test::WaitUntil([&] { return menu.Count(kMsgActivate) == 1; }));
  EXPECT_EQ(menu.Seen(kMsgActivate)[0].wparam, 0u);
}

TEST(WindowState, DisabledWindowGetsNoInputAndCannotBeClosed) {
  TestWindow window(TopLevelAt(kPlace));
  // The window needs the keyboard before it is disabled, otherwise the missing keys would prove
  // nothing.
  SetForegroundWindow(window.handle());
  ASSERT_TRUE(test::WaitUntil([&] { return GetForegroundWindow() == window.handle(); }));
  EnableWindow(window.handle(), false);
  // No wait is needed: the message has been delivered by the time EnableWindow returns.
  EXPECT_EQ(window.Seen(kMsgEnable).back().wparam, 0u);

  test::ClickAt({200, 200});
  test::PressKeys("alt+F4");
  // The window manager takes a request only after the keys that came before it, and the window
  // hears of both in that order: once it is maximised, the click and the close that alt+F4 asked
  // for have reached it while it was disabled.
  PostMessage(window.handle(), kMsgSysCommand, kSysMaximize);
  ASSERT_TRUE(test::WaitUntil([&] { return IsZoomed(window.handle()); }));
  EnableWindow(window.handle(), true);
  test::PressKeys("F5");
  ASSERT_TRUE(test::WaitUntil([&] { return window.Count(kMsgKeyDown) > 0; }));
  EXPECT_EQ(window.Count(kMsgLButtonDown), 0);
  // F5 serves as a marker. That it is the first key recorded shows that alt+F4 left no key message
  // behind while the window was disabled.
  EXPECT_EQ(window.Seen(kMsgKeyDown)[0].wparam, kKeyF5);
  EXPECT_EQ(window.Count(kMsgSysCommand), 1) << "Only the maximising";

  // The same keys close the window now that it is enabled, so it was the disabling that held them
  // back before.
  test::PressKeys("alt+F4");
  EXPECT_TRUE(test::WaitUntil([&] { return !IsWindow(window.handle()); }));
}

// A panel along the bottom edge that the window manager keeps windows off.
class Panel {
 public:
  // The order matters. The dock hint is set before the window is realized, the strut needs the GDK
  // window that realizing creates, and showing comes last so that the window manager finds both
  // when the panel appears.
  explicit Panel(int height) : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    const Rect screen = GetScreenRect();
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DOCK);
    gtk_window_move(GTK_WINDOW(window_), 0, screen.bottom - height);
    gtk_window_resize(GTK_WINDOW(window_), screen.width(), height);
    gtk_widget_realize(window_);
    // left, right, top, bottom, then the start and end of each of the four.
    const gulong strut[12] = {
        0, 0, 0, gulong(height), 0, 0, 0, 0, 0, 0, 0, gulong(screen.width() - 1)};
    // For 32-bit items GDK expects an array of C longs, also where a long has 64 bits, so the
    // elements must stay gulong. With a height of 40 on a screen 1000 wide, the fourth entry is 40
    // and the last pair is 0 and 999, the ends being inclusive.
    gdk_property_change(gtk_widget_get_window(window_),
                        gdk_atom_intern_static_string("_NET_WM_STRUT_PARTIAL"),
                        gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(strut), 12);
    gtk_widget_show(window_);
  }
  ~Panel() { gtk_widget_destroy(window_); }

 private:
  GtkWidget* window_;
};

TEST(WindowState, WorkAreaLeavesOutThePanelsAndMaximisingFillsIt) {
  const Rect screen = GetScreenRect();
  EXPECT_EQ(screen, Rect::At({}, test::kDesktopSize));
  // Declared before the test window and therefore destroyed after it, so the reserved strip lasts
  // as long as the window does.
  const Panel panel(40);
  const Rect work{0, 0, screen.right, screen.bottom - 40};
  ASSERT_TRUE(test::WaitUntil([&] { return GetWorkArea() == work; }));

  TestWindow window(TopLevelAt(kPlace));
  EXPECT_EQ(GetWorkArea(window.handle()), work);
  PostMessage(window.handle(), kMsgSysCommand, kSysMaximize);
  EXPECT_TRUE(test::WaitUntil([&] { return GetWindowRect(window.handle()) == work; }));
  // Opening has already sent a size message, so the last one is taken as the one from maximising.
  EXPECT_EQ(UnpackPoint(window.Seen(kMsgSize).back().lparam), (Point{work.width(), work.height()}));
}

// The name becomes the end of the test's name, so it must be unique among the cases and consist of
// letters, digits or underscores. The flag both sets the starting state and says which state has
// to come back.
struct FullScreenCase {
  const char* name;
  bool maximized_before;
};

class FullScreen : public testing::TestWithParam<FullScreenCase> {};

TEST_P(FullScreen, CoversTheMonitorWithTheHiddenPartsBeyondItAndComesBack) {
  // In the order left, top, right, bottom: with these values the window is expected to start at
  // -2,-32 and to reach 2 beyond the right and bottom edges of the screen.
  constexpr Margins kHidden{2, 32, 2, 2};
  TestWindow window(TopLevelAt(kPlace));
  SetWindowText(window.handle(), u"full");
  // The top band, which full screen hides, is blue.
  window.handler = [](const Message& message) -> std::optional<intptr_t> {
    if (message.id != kMsgPaint) return std::nullopt;
    cairo_t* cairo = reinterpret_cast<const PaintRequest*>(message.lparam)->dc.cairo;
    cairo_set_source_rgb(cairo, 0, 0, 1);
    // The height has to equal the top margin of 32 in kHidden, or the probes for red and blue
    // below would hit the wrong band. The width merely exceeds that of the window; cairo clips the
    // rest.
    cairo_rectangle(cairo, 0, 0, 10000, 32);
    cairo_fill(cairo);
    return std::nullopt;
  };
  window.PaintIn(kRed);
  ASSERT_TRUE(test::WaitUntil([] { return test::ScreenColourAt({300, 300}) == kRed; }));
  if (GetParam().maximized_before) {
    PostMessage(window.handle(), kMsgSysCommand, kSysMaximize);
    // The window manager tells the state before the place.
    ASSERT_TRUE(test::WaitUntil([&] {
      return IsZoomed(window.handle()) && GetWindowRect(window.handle()) == GetWorkArea();
    }));
  }
  // Taken after a maximised window has reached its place, since this is the rectangle that leaving
  // full screen is compared with.
  const Rect before = GetWindowRect(window.handle());

  EnterFullScreen(window.handle(), kHidden);
  const Rect screen = GetScreenRect();
  const Rect covered{-2, -32, screen.right + 2, screen.bottom + 2};
  // Checked without waiting: the call sets the new rectangle itself. The same check after the
  // window manager's answer makes sure that the answer does not replace it.
  EXPECT_EQ(GetWindowRect(window.handle()), covered);
  ASSERT_TRUE(test::WaitUntil([] { return HasState("full", "_NET_WM_STATE_FULLSCREEN"); }));
  // With the top edge at -32, row 0 of the screen is row 32 of the window, the first one below the
  // blue band. Red there means that exactly the band is hidden.
  EXPECT_TRUE(test::WaitUntil([] { return test::ScreenColourAt({5, 0}) == kRed; }));
  EXPECT_EQ(GetWindowRect(window.handle()), covered);
  // The client area includes the parts beyond the screen, so whoever lays out content has to allow
  // for the hidden margins.
  EXPECT_EQ(GetClientRect(window.handle()), Rect::At({}, covered.size()));

  // A pop-up, such as the strip that comes down at the top edge, shows above it.
  TestWindow strip({.kind = WindowKind::kPopup,
                    .parent = window.handle(),
                    .rect = {100, 0, 300, 30},
                    .visible = true});
  strip.PaintIn(0x00FF00);
  EXPECT_TRUE(test::WaitUntil([] { return test::ScreenColourAt({200, 10}) == 0x00FF00; }));

  LeaveFullScreen(window.handle());
  ASSERT_TRUE(test::WaitUntil([] { return !HasState("full", "_NET_WM_STATE_FULLSCREEN"); }));
  EXPECT_TRUE(test::WaitUntil([&] {
    return GetWindowRect(window.handle()) == before &&
           IsZoomed(window.handle()) == GetParam().maximized_before;
  }));
  // Five pixels below the window's top edge lies inside the 32-pixel band, so blue shows that the
  // hidden part is on the screen again.
  EXPECT_TRUE(test::WaitUntil([&] {
    return test::ScreenColourAt({before.left + 5, before.top + 5}) == kBlue;
  }));
}

INSTANTIATE_TEST_SUITE_P(WindowState, FullScreen,
                         testing::Values(FullScreenCase{"FromItsPlace", false},
                                         FullScreenCase{"FromMaximised", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo::platform
