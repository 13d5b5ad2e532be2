/*
 * Tests the painted controls without opening an application frame. Mouse messages are built by
 * hand and fed straight into a control, and a message-only owner window records what the control
 * posts. Posted messages arrive only when the queue is dispatched, so a test feeds, dispatches and
 * then counts. Clicks also depend on the tick clock, so a test lets the click interval pass before
 * a click that has to count. Painted text is checked through the alpha of the canvas pixels.
 */
#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/window/message_loop.h"
#include "tests/platform/window/test_window.h"
#include "tests/support/wait.h"
#include "webapp/common/folders.h"
#include "webapp/common/window_messages.h"
#include "webapp/ui/bottom_frame_ctrl.h"
#include "webapp/ui/loading_ctrl.h"
#include "webapp/ui/standard_win.h"
#include "webapp/ui/tab_ctrl.h"
#include "webapp/ui/tip_win.h"
#include "webapp/ui/ui_helpers.h"
#include "webapp/ui/web_app_menu.h"

namespace velmo {
namespace {

using platform::Message;
using test::TestWindow;

constexpr platform::WindowOptions kMessageOnly{.kind = platform::WindowKind::kMessageOnly};

Message Mouse(platform::MessageId id, int x, int y) {
  return {.id = id, .lparam = platform::PackPoint(x, y)};
}

// What the control answers is dropped: tests read the control's state or the owner's record
// instead.
void Feed(VLCtrlBase& control, std::initializer_list<Message> messages) {
  for (const Message& message : messages) {
    intptr_t result = 0;
    control.ProcessWindowMessage(message, result);
  }
}

// Waits until the clock has moved on past a button's click interval.
void LetClickIntervalPass() {
  const uint32_t start = platform::GetTickCount();
  // Unsigned subtraction gives the elapsed ticks even when the counter wraps: from 0xFFFFFFF0 to
  // 0x10 it yields 32.
  ASSERT_TRUE(test::WaitUntil(
      [start] { return platform::GetTickCount() - start > VirtualButton::kClickInterval; }));
}

TEST(VirtualButton, AReleaseInsideAfterAPressInsideIsOneClick) {
  TestWindow owner(kMessageOnly);
  VirtualButton button(7, owner.handle());
  button.SetRect({10, 10, 50, 30});

  struct Case {
    const char* what;
    std::vector<Message> input;
    int clicks;
  };
  // The button covers 10 to 50 across and 10 to 30 down, so 80,80 is outside. Leaving while
  // pressed gives up the press for good: the third case is back at 20,20 before the release and
  // still counts 0.
  const Case cases[] = {
      {"click", {Mouse(platform::kMsgLButtonDown, 20, 20), Mouse(platform::kMsgLButtonUp, 20, 20)}, 1},
      {"released outside",
       {Mouse(platform::kMsgLButtonDown, 20, 20), Mouse(platform::kMsgMouseMove, 80, 80),
        Mouse(platform::kMsgLButtonUp, 80, 80)},
       0},
      {"out and back in",
       {Mouse(platform::kMsgLButtonDown, 20, 20), Mouse(platform::kMsgMouseMove, 80, 80),
        Mouse(platform::kMsgMouseMove, 20, 20), Mouse(platform::kMsgLButtonUp, 20, 20)},
       0},
  };
  for (const Case& c : cases) {
    // The later cases expect no click. Without the pause they could pass merely because the first
    // case's click was too recent.
    LetClickIntervalPass();
    owner.Forget();
    for (const Message& message : c.input) Feed(button, {message});
    test::DispatchQueuedMessages();
    EXPECT_EQ(owner.Count(kMsgCommand), c.clicks) << c.what;
  }
  EXPECT_EQ(owner.Seen(kMsgCommand).empty(), true);
}

TEST(VirtualButton, ClicksCloseTogetherAreDroppedAndDisabledButtonsIgnoreTheMouse) {
  TestWindow owner(kMessageOnly);
  VirtualButton button(7, owner.handle());
  button.SetRect({0, 0, 40, 20});
  const auto click = [&button] {
    Feed(button, {Mouse(platform::kMsgLButtonDown, 5, 5), Mouse(platform::kMsgLButtonUp, 5, 5)});
  };
  LetClickIntervalPass();
  // Three clicks in a row fall within one interval, so the first is posted and the other two are
  // dropped.
  click();
  click();
  click();
  test::DispatchQueuedMessages();
  EXPECT_EQ(owner.Count(kMsgCommand), 1);

  LetClickIntervalPass();
  click();
  test::DispatchQueuedMessages();
  EXPECT_EQ(owner.Count(kMsgCommand), 2);

  button.SetState(kStateDisabled);
  // With the interval over, a count that stays at 2 is owed to the disabled state and not to the
  // spacing of clicks. The move that follows must not bring up the hover state either.
  LetClickIntervalPass();
  click();
  Feed(button, {Mouse(platform::kMsgMouseMove, 5, 5)});
  test::DispatchQueuedMessages();
  EXPECT_EQ(owner.Count(kMsgCommand), 2);
  EXPECT_EQ(button.state(), kStateDisabled);
}

TEST(VirtualButton, AToggleReportsItsNewStateAndSwapsItsTooltip) {
  TestWindow owner(kMessageOnly);
  VirtualButton button(9, owner.handle());
  button.SetToggle(true);
  button.SetRect({0, 0, 40, 20});
  button.SetToolTipText(u"置顶", 0);
  button.SetToolTipText(u"取消置顶", 1);
  // The toggle starts unchecked, so the first click reports 1 in lparam and the second 0. Back in
  // state 0, it shows the tooltip that was set for index 0.
  for (int expected : {1, 0}) {
    LetClickIntervalPass();
    Feed(button, {Mouse(platform::kMsgLButtonDown, 5, 5), Mouse(platform::kMsgLButtonUp, 5, 5)});
    test::DispatchQueuedMessages();
    EXPECT_EQ(owner.Seen(kMsgCommand).back().lparam, expected);
  }
  EXPECT_EQ(button.tooltip(), u"置顶");
  // A button that was not made a toggle refuses to be checked.
  EXPECT_FALSE(VirtualButton(1, owner.handle()).SetChecked(1));

  button.SetHidden(true);
  EXPECT_EQ(button.tooltip(), u"置顶");
  uint16_t seconds = 7;
  EXPECT_FALSE(button.GetElapsedSeconds(seconds));
  button.StartTiming();
  EXPECT_TRUE(button.GetElapsedSeconds(seconds));
  EXPECT_EQ(seconds, 0);
}

// The first and last columns of the canvas that anything was painted into between two rows.
std::pair<int, int> InkedColumns(const CCanvas& canvas, int top, int bottom) {
  // Columns are scanned from the left, and each is left at its first pixel with any alpha, so last
  // ends as the rightmost inked column. Both stay -1 when nothing was painted; a pixel that cannot
  // be read counts as blank.
  int first = -1, last = -1;
  for (int x = 0; x < canvas.GetSize().width; ++x) {
    for (int y = top; y < bottom; ++y) {
      const auto pixel = platform::GetCanvasPixel(canvas.handle(), {x, y});
      if (!pixel || platform::AlphaOf(*pixel) == 0) continue;
      if (first < 0) first = x;
      last = x;
      break;
    }
  }
  return {first, last};
}

TEST(VirtualButton, PaintsItsTextCentredOrFromTheOffsetAndNothingWhileHidden) {
  TestWindow owner(kMessageOnly);
  const Font font = CreateDefaultUiFont();
  const Rect bounds{20, 5, 180, 35};
  struct Case {
    int text_x_offset;
    bool hidden;
  };
  // An offset of -1 asks for centred text; 4 asks for text that starts 4 px inside the left edge.
  for (const Case c : {Case{-1, false}, Case{4, false}, Case{4, true}}) {
    VirtualButton button(3, owner.handle());
    button.SetRect(bounds);
    button.text = u"分享";
    button.font = font;
    button.text_x_offset = c.text_x_offset;
    button.SetHidden(c.hidden);
    CCanvas canvas;
    ASSERT_TRUE(canvas.Create(200, 40));
    button.Paint(&canvas);
    const auto [first, last] = InkedColumns(canvas, bounds.top, bounds.bottom);
    if (c.hidden) {
      EXPECT_EQ(first, -1);
      continue;
    }
    ASSERT_GE(first, 0) << c.text_x_offset;
    if (c.text_x_offset == -1) {
      // Compares the blank space on both sides. The last column is inclusive, hence the - 1: ink
      // from 85 to 114 in 20 to 180 leaves 65 on the left and 180 - 1 - 114 = 65 on the right.
      EXPECT_NEAR(first - bounds.left, bounds.right - 1 - last, 2);
    } else {
      EXPECT_GE(first, bounds.left + c.text_x_offset);
      // The text starts at column 20 + 4 = 24; its first ink may come up to 2 px later, since a
      // glyph can begin with blank columns.
      EXPECT_LE(first, bounds.left + c.text_x_offset + 2);
    }
  }
}

TEST(TipWin, CountsOneOfTwoQuickClicksAndEndsWhenItsTimeIsUp) {
  TestWindow notify(kMessageOnly);
  TipWin tip(kIdShareTip);
  tip.set_notify_window(notify.handle());
  tip.set_life_time(300);
  ASSERT_NE(tip.Create(WindowHandle::kNone, Rect::At({100, 100}, TipWin::kSize)),
            WindowHandle::kNone);
  const auto press_and_release = [&tip](Point down, Point up) {
    tip.ProcessWindowMessage(Mouse(platform::kMsgLButtonDown, down.x, down.y));
    tip.ProcessWindowMessage(Mouse(platform::kMsgLButtonUp, up.x, up.y));
  };
  const Point body{40, 60};
  LetClickIntervalPass();
  press_and_release(body, body);
  press_and_release(body, body);
  // A release over the close button is the button's, which saw no press.
  LetClickIntervalPass();
  // The press lands on the body and the release 10 px from the right edge, so neither the tip nor
  // its button has a whole click. The two messages awaited below are therefore the first click and
  // the timeout, in that order.
  press_and_release(body, {TipWin::kSize.width - 10, 10});
  ASSERT_TRUE(test::WaitUntil([&] { return notify.Count(kMsgTipEnded) == 2; }));
  const auto ended = notify.Seen(kMsgTipEnded);
  EXPECT_EQ(ended[0].wparam, kIdShareTip);
  EXPECT_EQ(ended[0].lparam, kTipClicked);
  EXPECT_EQ(ended[1].lparam, kTipTimedOut);
  EXPECT_FALSE(platform::IsWindowVisible(tip.handle()));
}

TEST(UiHelpers, CentringAndFittedText) {
  Rect centred;
  // The margin (101 - 20) / 2 = 40 is taken from both sides, so the odd pixel widens the result:
  // 40 to 61 is 21 across. Down, (50 - 20) / 2 = 15 leaves exactly 20.
  CenterRectIn(centred, {0, 0, 101, 50}, 20, 20);
  EXPECT_EQ(centred, (Rect{40, 15, 61, 35}));

  CCanvas canvas;
  ASSERT_TRUE(canvas.Create(200, 50));
  const Font font = CreateDefaultUiFont();
  Rect rect{10, 10, 190, 40};
  EXPECT_EQ(DrawCanvasText(&canvas, u"连接失败", rect, &font, 0, 0, true, true), 1);
  const Size measured = MeasureUiText(u"连接失败", &font);
  // The rectangle is both input and output: it goes in as 180 by 30 and comes back fitted to the
  // text, with its origin kept.
  EXPECT_EQ(rect, Rect::At({10, 10}, measured));
  EXPECT_EQ(DrawCanvasText(nullptr, u"x", rect, &font, 0, 0), 0);
}

TEST(CTexture, LoadsSkinPicturesOnceAndEmptiesOnAFailedLoad) {
  CTexture texture;
  ASSERT_TRUE(texture.LoadFromFile(GetResPath(u"tab_normal.png")));
  EXPECT_EQ(texture.GetSize(), (Size{30, 30}));
  EXPECT_EQ(platform::GetTextureFilter(texture.handle()).kind, platform::FilterKind::kSettled);
  // A failed load also drops the picture loaded before it, so the texture does not go on showing
  // the old one.
  EXPECT_FALSE(texture.LoadFromFile(GetResPath(u"no-such-picture.png")));
  EXPECT_TRUE(texture.empty());
  // An icon file whose name does not say what it is still loads.
  EXPECT_TRUE(texture.LoadFromFile(GetResPath(u"wallpaper\\message.gft")));
}

TEST(LoadingCtrl, AnimationsOfTwoWindowsKeepTheirOwnTicks) {
  TestWindow first(kMessageOnly), second(kMessageOnly);
  LoadingCtrl a(first.handle(), 200, 20, 0), b(second.handle(), 200, 20, 0);
  // Both windows use timer id 1003, so a tick has to be matched by window as well as by id.
  a.SetRunning(1003, true);
  b.SetRunning(1003, true);
  for (int tick = 0; tick < 3; ++tick) EXPECT_TRUE(LoadingCtrl::DispatchTimer(first.handle(), 1003));
  EXPECT_EQ(a.frame_index(), 3);
  EXPECT_EQ(b.frame_index(), 0);
  for (int tick = 0; tick < 5; ++tick) LoadingCtrl::DispatchTimer(first.handle(), 1003);
  EXPECT_EQ(a.frame_index(), 0);  // Eight ticks come round to the first frame.

  // A new timer id replaces the old one.
  a.SetRunning(1004, true);
  EXPECT_FALSE(LoadingCtrl::DispatchTimer(first.handle(), 1003));
  EXPECT_TRUE(LoadingCtrl::DispatchTimer(first.handle(), 1004));
  a.SetRunning(1004, false);
  EXPECT_FALSE(LoadingCtrl::DispatchTimer(first.handle(), 1004));
  EXPECT_FALSE(a.running());
}

TEST(LoadingCtrl, TextGoesBesideTheFrame) {
  TestWindow parent(kMessageOnly);
  LoadingCtrl loading(parent.handle(), 200, 20, 0);
  loading.SetPosition(30, 40);
  loading.SetRunning(1004, true);
  loading.SetText(u"正在加载", LoadingCtrl::kTextRight);
  EXPECT_EQ(loading.frame_rect(), (Rect{30, 40, 50, 60}));
  // The frame takes 30 to 50. The text starts 5 px after it and runs to the end of the control's
  // 200 px, at 30 + 200 = 230.
  EXPECT_EQ(loading.text_rect().left, 55);
  EXPECT_EQ(loading.text_rect().right, 230);
}

TEST(TabStrip, TabsShrinkToFitAndGrowBack) {
  TestWindow parent(kMessageOnly);
  VLBrowserTabCtrl strip(kIdTabStrip, parent.handle());
  strip.SetRect({0, 32, 1000, 65});
  strip.AddTab(0, u"main");
  // With the main tab alone there is nothing to choose from, and the strip stays hidden.
  EXPECT_TRUE(strip.hidden());
  for (uint32_t id = 1; id < 8; ++id) strip.AddTab(id, u"tab");
  EXPECT_FALSE(strip.hidden());
  TabButton* tab = nullptr;
  ASSERT_TRUE(strip.FindTab(7, &tab));
  // Eight tabs share 1000 px, 125 each, so tab 7 spans 7 * 125 = 875 to 1000.
  EXPECT_EQ(tab->rect(), (Rect{875, 32, 1000, 62}));
  for (uint32_t id : {2u, 4u, 6u}) strip.RemoveTab(id);
  ASSERT_TRUE(strip.FindTab(7, &tab));
  // Five tabs could have 200 px each, but a tab grows no wider than 176. Tab 7 is now the fifth,
  // at 4 * 176 = 704 to 880.
  EXPECT_EQ(tab->rect(), (Rect{4 * 176, 32, 5 * 176, 62}));
  EXPECT_FALSE(strip.FindTab(2, &tab));
}

TEST(TabStrip, APressSelectsTheTabThroughTheStrip) {
  TestWindow parent(kMessageOnly);
  VLBrowserTabCtrl strip(kIdTabStrip, parent.handle());
  strip.SetRect({0, 32, 1000, 65});
  strip.AddTab(0, u"main");
  strip.AddTab(1, u"second");
  // The parent passes each message it receives on to the strip, which is how a posted selection
  // gets back to it.
  parent.handler = [&strip](const Message& message) -> std::optional<intptr_t> {
    intptr_t result = 0;
    strip.ProcessWindowMessage(message, result);
    return 0;
  };
  strip.SelectTab(1);
  test::DispatchQueuedMessages();
  // Handling the first batch can post further messages; this second round delivers them.
  test::DispatchQueuedMessages();
  ASSERT_EQ(parent.Count(kMsgTabSelected), 1);
  EXPECT_EQ(parent.Seen(kMsgTabSelected)[0].wparam, 1u);
  TabButton* selected = nullptr;
  ASSERT_TRUE(strip.GetSelectedTab(&selected));
  EXPECT_EQ(selected->id(), 1u);
  EXPECT_TRUE(selected->close_button_shown());
  // A selected tab keeps its look under the mouse.
  Feed(strip, {Mouse(platform::kMsgMouseMove, 200, 40), Mouse(platform::kMsgLButtonUp, 200, 40)});
  // Two tabs are 176 px wide each, so tab 1 spans 176 to 352 and the point 200,40 lies on it.
  EXPECT_EQ(selected->state(), kStatePressed);
}

TEST(BottomBar, ButtonsLineUpFromTheRight) {
  TestWindow parent(kMessageOnly);
  VLBottomFrameCtrl bar(kIdBottomBar, parent.handle());
  bar.Init();
  bar.SetRect({0, 100, 600, 120});
  bar.Layout();
  // Each button is 62 px wide. Share ends 5 px before the bar's right edge at 600, rate 10 px
  // before share, and feedback 2 px before rate.
  EXPECT_EQ(bar.share_button()->rect(), (Rect{533, 100, 595, 122}));
  EXPECT_EQ(bar.rate_button()->rect(), (Rect{461, 100, 523, 122}));
  EXPECT_EQ(bar.feedback_button()->rect(), (Rect{397, 100, 459, 122}));
  bar.share_button()->SetHidden(true);
  bar.Layout();
  // Layout skips the hidden button together with its 5 px margin. Rate keeps its own gap of 10,
  // now measured from the edge: 600 - 10 = 590.
  EXPECT_EQ(bar.rate_button()->rect(), (Rect{528, 100, 590, 122}));
}

}  // namespace
}  // namespace velmo
