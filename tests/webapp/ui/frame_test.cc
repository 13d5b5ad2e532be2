/*
 * Drives whole application windows on a live display with real pointer input, and checks them
 * through their controls, their rectangles and the observer's record. Boxes and menus run loops of
 * their own that hold up the test, so SoonInside arms a timer step beforehand; the step acts
 * inside that loop and brings it to an end. The window manager places and shows windows in its own
 * time, so tests wait for conditions and repeat clicks until they take effect. FrameTest holds one
 * frame with coloured child windows as its pages, and the classes of boxes and plain windows are
 * tested beside it.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "platform/base/files.h"
#include "platform/base/key_value_storage.h"
#include "platform/base/timers.h"
#include "platform/window/message_loop.h"
#include "platform/window/screen.h"
#include "tests/platform/window/test_window.h"
#include "tests/support/child_process.h"
#include "tests/support/wait.h"
#include "tests/webapp/ui/ui_test_support.h"
#include "webapp/common/folders.h"
#include "webapp/common/report_codes.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/window_messages.h"
#include "webapp/ui/bottom_frame_ctrl.h"
#include "webapp/ui/fail_ctrl.h"
#include "webapp/ui/message_box.h"
#include "webapp/ui/tab_ctrl.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/ui/webapp_window_manager.h"

namespace velmo {
namespace {

using platform::Point;
using test::RecordingObserver;
using test::TestWindow;

// Screenshots of what the tests show, for a person to look at, when VELMO_UI_SHOTS names a folder.
// `shown` is a window whose first paint the picture waits for.
void Screenshot(const char* name, WindowHandle shown = WindowHandle::kNone) {
  // Pictures are a side product: a folder that is not set, a window that does not paint or a
  // picture that cannot be read leaves the test's result as it is.
  const char* folder = std::getenv("VELMO_UI_SHOTS");
  if (!folder) return;
  test::DispatchQueuedMessages();
  if (shown != WindowHandle::kNone) {
    const Rect place = platform::GetWindowRect(shown);
    // Looks at one pixel, 3 px below the top edge at half the width. Colour 0 is taken as not
    // painted yet, and after two seconds the picture is taken anyway.
    const Point inside{place.left + place.width() / 2, place.top + 3};
    // A window that never paints is pictured as it is.
    (void)test::WaitUntil([&] { return test::ScreenColourAt(inside) != 0; },
                          std::chrono::seconds(2));
  }
  // Read through the toolkit: the display server's own dump leaves windows of another depth out.
  GdkWindow* root = gdk_get_default_root_window();
  // The root window belongs to GDK and is not released here. The pixbuf is a new reference, or
  // null on failure, and is given back after saving.
  GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                  gdk_window_get_height(root));
  if (!picture) return;
  gdk_pixbuf_save(picture, (std::string(folder) + "/" + name + ".png").c_str(), "png", nullptr,
                  nullptr);
  g_object_unref(picture);
}

// Whether the toolkit shows a tooltip anywhere in this process.
bool ToolTipShown() {
  // GTK hands over the list but no references to the windows in it, so the list alone is freed at
  // the end.
  GList* windows = gtk_window_list_toplevels();
  bool shown = false;
  for (GList* each = windows; each; each = each->next) {
    GtkWindow* window = GTK_WINDOW(each->data);
    shown |= gtk_widget_get_visible(GTK_WIDGET(window)) &&
             gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_TOOLTIP;
  }
  g_list_free(windows);
  return shown;
}

Point Centre(const Rect& rect) {
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

Point OnScreen(WindowHandle window, Point client) {
  // If the window's origin cannot be had, it counts as 0,0 and the client point comes back
  // unchanged.
  const Point origin = platform::ClientToScreen(window, {0, 0}).value_or(Point{});
  return {origin.x + client.x, origin.y + client.y};
}

// Clicks until the click has had its effect: a window that the manager is still placing can let
// the first one fall elsewhere.
void ClickUntil(const std::function<Point()>& where, const std::function<bool()>& done) {
  // The effect is looked for before every click, so no click goes out once it is there. Each click
  // then has 400 ms to work, and the target is worked out anew for the next one, since the window
  // may have moved. An effect slower than that draws a second click, so the action clicked has to
  // bear repeating.
  EXPECT_TRUE(test::WaitUntil([&] {
    if (done()) return true;
    test::ClickAt(where());
    return test::WaitUntil(done, std::chrono::milliseconds(400));
  }));
}

// Input that the test does not wait for, so that a loop of the program's own takes it rather than
// one of the test's.
void InputSoon(std::vector<std::string> xdotool_arguments) {
  // The static keeps the tool's process object alive after this function returns. There is one
  // slot: the next input replaces the process object of the one before.
  static std::unique_ptr<test::ChildProcess> tool;
  xdotool_arguments.insert(xdotool_arguments.begin(), "xdotool");
  tool = std::make_unique<test::ChildProcess>(xdotool_arguments);
}

void ClickSoon(Point screen) {
  InputSoon({"mousemove", std::to_string(screen.x), std::to_string(screen.y), "click", "1"});
}

// Where the window manager has left the window: the same place for a tenth of a second.
Rect SettledRect(WindowHandle window) {
  // Each change of place starts the tenth of a second again. A window that does not come to rest
  // fails the expectation, and the last place seen is still returned.
  Rect last = platform::GetWindowRect(window);
  auto since = std::chrono::steady_clock::now();
  EXPECT_TRUE(test::WaitUntil([&] {
    const Rect now = platform::GetWindowRect(window);
    if (now != last) {
      last = now;
      since = std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(100);
  }));
  return last;
}

// The window has been on the screen for a few frames, so a screenshot shows it painted.
bool Painted(WindowHandle window) {
  // This has to be polled: the first call that finds the window visible notes the time and answers
  // false, and calls more than 300 ms later answer true. emplace leaves an existing entry alone,
  // so the time of the first sighting stands.
  static std::map<WindowHandle, std::chrono::steady_clock::time_point> first_seen;
  if (!platform::IsWindowVisible(window)) return false;
  const auto now = std::chrono::steady_clock::now();
  const auto [seen, added] = first_seen.emplace(window, now);
  return now - seen->second > std::chrono::milliseconds(300);
}

class SkinnedWindow : public CVLStandardWin {
 protected:
  void DrawClient(CCanvas*, const Rect&) override {}
};

TEST(SkinnedWindow, TakesItsSizeAndLaysOutItsButtons) {
  SkinnedWindow plain;
  ASSERT_NE(plain.Create(WindowHandle::kNone), WindowHandle::kNone);
  // Nobody set a client size here, so the window takes its default.
  EXPECT_EQ(plain.window_size(), (Size{800, 600}));

  SkinnedWindow sized;
  sized.SetClientSize(348, 90);
  // The window adds 4 to the width and 32 to the height: 348 + 4 = 352 and 90 + 32 = 122. The size
  // is known before Create.
  EXPECT_EQ(sized.window_size(), (Size{352, 122}));

  SkinnedWindow full;
  full.ShowTopmostButton(true);
  full.ShowFullScreenButton(true);
  full.SetClientSize(596, 300);
  ASSERT_NE(full.Create(WindowHandle::kNone), WindowHandle::kNone);
  // The size can arrive some time after Create, and the button rectangles below are measured from
  // the right edge at 596 + 4 = 600.
  ASSERT_TRUE(test::WaitUntil([&] { return full.client_rect().width() == 600; }));
  VLCtrlBase* button = nullptr;
  // Close is 29 px wide and touches the right edge. The next three are 24 wide with 9 px between
  // neighbours, a step of 33: 571, 538, 505, 472. Topmost keeps a wider gap of 30, so it ends at
  // 472 - 30 = 442.
  const std::pair<uint32_t, Rect> expected[] = {{kIdClose, {571, 4, 600, 28}},
                                                {kIdMaximize, {538, 4, 562, 28}},
                                                {kIdMinimize, {505, 4, 529, 28}},
                                                {kIdFullScreen, {472, 4, 496, 28}},
                                                {kIdTopmost, {418, 4, 442, 28}}};
  for (const auto& [id, rect] : expected) {
    ASSERT_TRUE(full.GetControl(id, &button));
    EXPECT_EQ(button->rect(), rect) << id;
  }
  // The free caption ends 15 px left of the leftmost button: 418 - 15 = 403.
  EXPECT_EQ(full.caption_width(), 403);
  // GetControl answers true for an id it does not know and leaves the out pointer as it was. A
  // caller therefore has to set the pointer to a known value first and look at the pointer, not at
  // the result.
  VLCtrlBase* untouched = &*button;
  EXPECT_TRUE(full.GetControl(4242, &untouched));
  EXPECT_EQ(untouched, button);

  // Taken away on the open window, the maximise button leaves its place to the minimise button.
  full.ShowMaxButton(false);
  VLCtrlBase* maximise = nullptr;
  VLCtrlBase* minimise = nullptr;
  ASSERT_TRUE(full.GetControl(kIdMaximize, &maximise));
  ASSERT_TRUE(full.GetControl(kIdMinimize, &minimise));
  EXPECT_TRUE(maximise->hidden());
  // A hidden button has an empty rectangle as well, so it takes no room in the row and its
  // neighbour moves from 505 to 538.
  EXPECT_TRUE(maximise->rect().IsEmpty());
  EXPECT_EQ(minimise->rect(), (Rect{538, 4, 562, 28}));
  full.ShowMaxButton(true);
  EXPECT_FALSE(maximise->hidden());
  EXPECT_EQ(maximise->rect(), (Rect{538, 4, 562, 28}));
  EXPECT_EQ(minimise->rect(), (Rect{505, 4, 529, 28}));
}

TEST(SkinnedWindow, TheTitleIsCentredOnTheWindowButStaysInTheFreeCaption) {
  const std::u16string long_title(60, u'长');
  for (const std::u16string& title : {std::u16string(u"短"), long_title}) {
    SkinnedWindow window;
    window.ShowTopmostButton(true);
    window.ShowFullScreenButton(true);
    window.SetClientSize(596, 300);
    window.SetTitle(title);
    ASSERT_NE(window.Create(WindowHandle::kNone), WindowHandle::kNone);
    platform::ShowWindow(window.handle(), true);
    // Waited for and not read at once, as the title's rectangle can still be empty just after the
    // window is shown.
    ASSERT_TRUE(test::WaitUntil([&] { return !window.title_rect().IsEmpty(); }));
    const Rect shown = window.title_rect();
    EXPECT_GE(shown.left, window.caption_left());
    EXPECT_LE(shown.right, window.caption_width()) << "the title runs under the buttons";
    if (title == long_title) {
      // A title that was only pushed aside would be narrower than the room. Equal widths show that
      // it fills the free caption and was cut there.
      EXPECT_EQ(shown.width(), window.caption_width() - window.caption_left())
          << "it is cut where the room ends";
      Screenshot("long-title", window.handle());
    } else {
      // The middle is that of the whole window, 600 / 2 = 300, and not that of the free caption,
      // which ends further left because of the buttons. One pixel is allowed for rounding.
      EXPECT_NEAR(Centre(shown).x, window.client_rect().width() / 2, 1);
    }
  }
}

TEST(SkinnedWindow, HitTestingGivesBordersCaptionAndButtons) {
  SkinnedWindow window;
  window.SetClientSize(396, 268);
  ASSERT_NE(window.Create(WindowHandle::kNone), WindowHandle::kNone);
  const Rect place = platform::GetWindowRect(window.handle());
  // The hit test message carries a screen point, so the window's corner is added to points counted
  // from that corner. SendMessage returns the window's answer directly.
  const auto hit = [&](int x, int y) {
    return platform::SendMessage(window.handle(), platform::kMsgHitTest, 0,
                                 platform::PackPoint(place.left + x, place.top + y));
  };
  EXPECT_EQ(hit(3, 3), platform::kHitTopLeft);
  EXPECT_EQ(hit(place.width() - 2, place.height() - 2), platform::kHitBottomRight);
  EXPECT_EQ(hit(200, 15), platform::kHitCaption);
  EXPECT_EQ(hit(place.width() - 10, 15), platform::kHitClient);  // The close button.
  EXPECT_EQ(hit(200, 100), platform::kHitClient);

  // Without resize borders the same corner answers as caption, so a press there cannot start a
  // resize.
  SkinnedWindow fixed;
  fixed.SetFixedSize(true);
  ASSERT_NE(fixed.Create(WindowHandle::kNone), WindowHandle::kNone);
  const Rect fixed_place = platform::GetWindowRect(fixed.handle());
  EXPECT_EQ(platform::SendMessage(fixed.handle(), platform::kMsgHitTest, 0,
                                  platform::PackPoint(fixed_place.left + 3, fixed_place.top + 3)),
            platform::kHitCaption);
}

// A deferred action for Poll, which asks ready on each timer call and runs act once, when ready
// first holds. Timers carry the address of the step, so it must not move or go away while one is
// pending.
struct Step {
  std::function<bool()> ready;
  std::function<void()> act;
};

void Poll(uintptr_t, void* context) {
  auto* step = static_cast<Step*>(context);
  if (!step->ready()) {
    // The timer is set again for as long as the step is not ready. The step's address also serves
    // as the timer id, which keeps several pending steps apart.
    platform::SetTimeout(20, &Poll, step, reinterpret_cast<uintptr_t>(step));
    return;
  }
  // The step may arm another; this one is done with before it runs.
  auto act = std::move(step->act);
  act();
}

// Runs `act` from inside a modal loop, once `ready` holds there.
void SoonInside(std::function<bool()> ready, std::function<void()> act) {
  // Steps stay until the process ends, because a timer may still hold a pointer to one. Each is
  // allocated on its own, so its address survives the growth of the vector, which happens when one
  // step arms another.
  static std::vector<std::unique_ptr<Step>> steps;
  steps.push_back(std::make_unique<Step>(Step{std::move(ready), std::move(act)}));
  Step* step = steps.back().get();
  platform::SetTimeout(20, &Poll, step, reinterpret_cast<uintptr_t>(step));
}

TEST(MessageBox, OkWithTheBoxTickedAnswersDoNotAskAgain) {
  TestWindow owner(
      {.kind = platform::WindowKind::kTopLevel, .rect = {100, 100, 700, 500}, .visible = true});
  VLAppMessageBox box;
  // Armed before DoModal, which does not return until the box has closed. From here on, the step
  // inside the box's loop is what gets the test any further.
  SoonInside([&box] { return platform::IsWindowVisible(box.handle()) && Painted(box.handle()); },
             [&box, &owner] {
               Screenshot("message-box", box.handle());
               test::ClickAt(OnScreen(box.handle(), Centre(box.check_box()->rect())));
               // The answer has to carry the tick, so the tick is confirmed before OK is clicked.
               EXPECT_TRUE(test::WaitUntil([&] { return box.check_box()->checked() == 1; }));
               ClickUntil(
                   [&box] { return OnScreen(box.handle(), Centre(box.ok_button()->rect())); },
                   [&owner] { return owner.Count(kMsgExitAnswer) > 0; });
             });
  box.DoModal(owner.handle(), u"应用退出", u"确定要退出应用并关闭所有标签页吗?");
  EXPECT_FALSE(platform::IsWindow(box.handle()));
  // The owner is disabled while the box is open and has to take input again afterwards, or the
  // application would seem frozen.
  EXPECT_TRUE(platform::IsWindowEnabled(owner.handle()));
  ASSERT_TRUE(test::WaitUntil([&] { return owner.Count(kMsgExitAnswer) == 1; }));
  EXPECT_EQ(owner.Seen(kMsgExitAnswer)[0].wparam, 1u);
  EXPECT_EQ(owner.Seen(kMsgExitAnswer)[0].lparam, 0);
}

TEST(MessageBox, ErrorBoxReturnsTheChoiceAndLoopsNestAndUnwind) {
  TestWindow owner(
      {.kind = platform::WindowKind::kTopLevel, .rect = {100, 100, 700, 500}, .visible = true});
  VLErrorMessageBox outer(kBoxButtonOk);
  auto inner = std::make_unique<VLErrorMessageBox>(kBoxButtonOk | kBoxButtonCancel);
  // Two steps nest here. The first runs in the outer box's loop and opens the inner box, which
  // blocks it; the second runs in the inner box's loop. The outer DoModal can return only after
  // the inner one has unwound.
  SoonInside([&] { return platform::IsWindowVisible(outer.handle()); },
             [&] {
               // Alone, OK stands where it would beside Cancel's place.
               EXPECT_EQ(outer.ok_button()->rect().right, outer.client_rect().right - 25);
               // A control that the box does not offer is null and not merely hidden, so callers
               // have to test the pointer before using it.
               EXPECT_EQ(outer.cancel_button(), nullptr);
               EXPECT_EQ(outer.check_box(), nullptr);
               Screenshot("error-box", outer.handle());
               // A second box over the first; its owner is destroyed under it, which ends its loop.
               SoonInside([&] { return platform::IsWindowVisible(inner->handle()); },
                          [&] {
                            // The quit is posted while both loops are running. Destroying the
                            // outer window then ends both boxes without an answer, which each
                            // reports as kBoxCancel.
                            platform::PostQuitMessage();
                            platform::DestroyWindow(outer.handle());
                          });
               EXPECT_EQ(inner->DoModal(outer.handle(), u"提示", u"内层", u""), kBoxCancel);
             });
  EXPECT_EQ(outer.DoModal(owner.handle(), u"提示", u"图片太大了, 请选择小于5M图片再试", u""),
            kBoxCancel);
  EXPECT_TRUE(platform::IsWindowEnabled(owner.handle()));
  // The quit that arrived inside is posted again for the outermost loop.
  const int quits = test::GetQuitCount();
  test::DispatchQueuedMessages();
  EXPECT_EQ(test::GetQuitCount(), quits + 1);
}

class FrameTest : public testing::Test {
 protected:
  void OpenFrame(bool tabs, bool bottom_bar = true, bool fixed_size = false) {
    frame_ = std::make_unique<VLWebAppWinIMP>();
    // The frame is set up before Create and shown after it, so it already has its tabs, bar, title
    // and size when its window comes into being.
    frame_->SetFixedSize(fixed_size);
    frame_->SetMessageObserver(&observer_);
    frame_->EnableTabs(tabs);
    if (!bottom_bar) frame_->SetSimpleFrame(false);
    frame_->SetTitle(u"测试应用");
    frame_->SetSmallIcon(GetResPath(u"Velmoicon\\icon_16X16.png"));
    // With the 4 and 32 that the frame adds, this makes a window of 800 by 600.
    frame_->SetClientSize(796, 568);
    ASSERT_NE(frame_->Create(WindowHandle::kNone), WindowHandle::kNone);
    frame_->ShowAndActivate();
    ASSERT_TRUE(test::WaitUntil([&] { return platform::IsWindowVisible(frame_->handle()); }));
    // Placed and shown by the window manager, so that clicks land on it.
    test::WaitForWindowManager();
  }

  // A page window, painted in one colour.
  TestWindow& AddPage(uint32_t tab, uint32_t colour) {
    // The page starts as 10 by 10 in the corner; giving it the size of the page area is the
    // frame's work.
    auto page = std::make_unique<TestWindow>(platform::WindowOptions{
        .kind = platform::WindowKind::kChild, .parent = frame_->handle(), .rect = {0, 0, 10, 10}});
    page->PaintIn(colour);
    // The frame gets just the handle, in lparam, so the page object has to be kept in pages_.
    // Dispatching before the return means that the frame has already dealt with the tab when the
    // caller goes on.
    platform::PostMessage(frame_->handle(), kMsgAddTab, tab, static_cast<intptr_t>(page->handle()));
    pages_.push_back(std::move(page));
    test::DispatchQueuedMessages();
    return *pages_.back();
  }

  Point TabCentre(uint32_t tab) {
    TabButton* button = nullptr;
    EXPECT_TRUE(frame_->tab_strip()->FindTab(tab, &button));
    return OnScreen(frame_->handle(), Centre(button->rect()));
  }

  // The record grows over the whole test, so a test clears it before an action whose message could
  // have come earlier.
  bool Told(MessageId id) const { return std::ranges::count(observer_.app_messages, id) > 0; }

  // Members are destroyed from the last to the first: the pages, then the frame, then the
  // observer. The frame holds a plain pointer to the observer and can still report to it while
  // closing, so the observer has to be declared before it.
  RecordingObserver observer_;
  std::unique_ptr<VLWebAppWinIMP> frame_;
  std::vector<std::unique_ptr<TestWindow>> pages_;
};

TEST_F(FrameTest, ATabShowsItsStartPictureUntilThePageIsReady) {
  OpenFrame(false);
  AddPage(0, 0x3366CC);
  EXPECT_EQ(frame_->active_tab(), 0u);
  EXPECT_TRUE(frame_->IsStartPictureShown(0));
  // The page is already known to the frame but kept hidden, with the start picture and its running
  // animation in its place.
  EXPECT_FALSE(platform::IsWindowVisible(pages_[0]->handle()));
  ASSERT_NE(frame_->page_loading(0), nullptr);
  EXPECT_TRUE(frame_->page_loading(0)->running());
  Screenshot("loading");

  // Tabs other than 0 are refused while the frame has one page.
  AddPage(2, 0xFF0000);
  EXPECT_FALSE(frame_->HasTab(2));

  platform::PostMessage(frame_->handle(), kMsgRemoveLoading);
  ASSERT_TRUE(test::WaitUntil([&] { return platform::IsWindowVisible(pages_[0]->handle()); }));
  // Only the sizes can be compared: the window's rectangle is in screen coordinates and page_rect
  // in those of the frame's client area.
  EXPECT_EQ(platform::GetWindowRect(pages_[0]->handle()).size(), frame_->page_rect().size());
  EXPECT_EQ(frame_->refresh_button()->checked(), 0);
  Screenshot("loaded");
}

TEST_F(FrameTest, EachTabHasNothingToGoBackToAtFirstAndKeepsItsOwnHistoryState) {
  OpenFrame(true);
  AddPage(0, 0x3366CC);
  AddPage(1, 0x33CC66);
  EXPECT_EQ(frame_->backward_button()->state(), kStateDisabled);
  EXPECT_EQ(frame_->forward_button()->state(), kStateDisabled);
  // The first tab's page moves on while the second is shown.
  platform::PostMessage(frame_->handle(), kMsgBackState, 0, 1);
  test::DispatchQueuedMessages();
  // The buttons show the state of the active tab. What was reported for tab 0 is kept until that
  // tab is shown, and must not light the button for tab 1.
  EXPECT_EQ(frame_->backward_button()->state(), kStateDisabled);
  // wparam is the tab being left and lparam the one to show: 1, 0 goes to tab 0, whose back state
  // was set above, and 0, 1 returns to tab 1. The message is sent and not posted, so the button
  // can be read on the next line.
  platform::SendMessage(frame_->handle(), kMsgActivateTab, 1, 0);
  EXPECT_EQ(frame_->backward_button()->state(), kStateNormal);
  platform::SendMessage(frame_->handle(), kMsgActivateTab, 0, 1);
  EXPECT_EQ(frame_->backward_button()->state(), kStateDisabled);
}

TEST_F(FrameTest, WhileARefreshLoadsTheButtonStopsIt) {
  OpenFrame(false);
  AddPage(0, 0x3366CC);
  platform::PostMessage(frame_->handle(), kMsgRemoveLoading);
  // The checked value tells the button's face: 0 offers a refresh, 1 offers to stop. The first
  // load has to be over before a click can mean refresh.
  ASSERT_TRUE(test::WaitUntil([&] { return frame_->refresh_button()->checked() == 0; }));
  // Each click lands a little apart from the one before: the pointer is moved to it and seen there.
  int clicks = 0;
  const auto refresh = [&] {
    const Point centre = Centre(frame_->refresh_button()->rect());
    // The x offset alternates between 0 and 2 px, so two clicks in a row do not share a point and
    // the pointer is seen to move between them.
    return OnScreen(frame_->handle(), {centre.x + (clicks++ % 2) * 2, centre.y});
  };

  ClickUntil(refresh, [&] { return Told(kMsgRefresh); });
  EXPECT_EQ(frame_->refresh_button()->checked(), 1) << "the load that was asked for can be stopped";
  Screenshot("refreshing", frame_->handle());
  ClickUntil(refresh, [&] { return Told(kMsgStop); });
  EXPECT_EQ(frame_->refresh_button()->checked(), 0);

  // A refresh that loads to its end gives the button its refresh face back, also in the first tab.
  observer_.app_messages.clear();
  ClickUntil(refresh, [&] { return Told(kMsgRefresh); });
  EXPECT_EQ(frame_->refresh_button()->checked(), 1);
  // wparam names the tab whose page has loaded, here the first one, whose id is 0.
  platform::PostMessage(frame_->handle(), kMsgPageLoaded, 0);
  EXPECT_TRUE(test::WaitUntil([&] { return frame_->refresh_button()->checked() == 0; }));

  // Offline nothing loads, so there is nothing to stop.
  observer_.app_messages.clear();
  platform::PostMessage(frame_->handle(), kMsgOnlineState, 0);
  test::DispatchQueuedMessages();
  // Offline, the click still reaches the observer as kMsgCommand, which gives the wait something
  // to end on. No refresh follows, and the button keeps its refresh face.
  ClickUntil(refresh, [&] { return Told(kMsgCommand); });
  EXPECT_FALSE(Told(kMsgRefresh));
  EXPECT_EQ(frame_->refresh_button()->checked(), 0);
}

TEST_F(FrameTest, AStartPictureStaysWhileAModalBoxDisablesTheFrame) {
  OpenFrame(false);
  AddPage(0, 0x3366CC);
  platform::EnableWindow(frame_->handle(), false);
  // The timer's message is posted by hand, so the test decides when it falls due. Disabling the
  // frame is what a modal box does to its owner.
  platform::PostMessage(frame_->handle(), platform::kMsgTimer, VLWebAppWinIMP::kStartPictureTimer);
  test::DispatchQueuedMessages();
  EXPECT_TRUE(frame_->IsStartPictureShown(0));
  platform::EnableWindow(frame_->handle(), true);
  // The same message now takes the picture away, which shows that the disabled state alone had
  // held it back.
  platform::PostMessage(frame_->handle(), platform::kMsgTimer, VLWebAppWinIMP::kStartPictureTimer);
  ASSERT_TRUE(test::WaitUntil([&] { return !frame_->IsStartPictureShown(0); }));
}

TEST_F(FrameTest, TabsAreClickedSelectedAndClosed) {
  OpenFrame(true);
  for (uint32_t tab : {0u, 1u, 2u}) {
    // Each page gets its own colour, 0x202020 apart: 0x3366CC for tab 0 and 0x5386EC for tab 1.
    AddPage(tab, 0x3366CC + tab * 0x202020);
    platform::PostMessage(frame_->handle(), kMsgRemoveLoading);
    // Titles count from 1 and ids from 0, so tab 2 is titled with a 3. Adding to the character
    // gives a single digit, which holds for ids up to 8.
    platform::PostMessage(frame_->handle(), kMsgTabTitle, tab, 0,
                          std::u16string(u"标签页 ") + char16_t(u'1' + tab));
  }
  ASSERT_TRUE(test::WaitUntil(
      [&] { return frame_->active_tab() == 2 && !frame_->IsStartPictureShown(2); }));
  EXPECT_FALSE(frame_->tab_strip()->hidden());
  EXPECT_EQ(frame_->page_rect().top,
            CVLStandardWin::kCaptionHeight + VLWebAppWinIMP::kTabStripHeight);
  Screenshot("three-tabs");

  // The record is emptied so that the kMsgActivateTab looked for below belongs to the click and
  // not to the adding of the tabs.
  observer_.app_messages.clear();
  test::ClickAt(TabCentre(0));
  ASSERT_TRUE(test::WaitUntil([&] { return frame_->active_tab() == 0; }));
  EXPECT_TRUE(Told(kMsgActivateTab));
  EXPECT_TRUE(platform::IsWindowVisible(pages_[0]->handle()));
  EXPECT_FALSE(platform::IsWindowVisible(pages_[2]->handle()));

  // The close box shows on the tab under the mouse.
  TabButton* middle = nullptr;
  ASSERT_TRUE(frame_->tab_strip()->FindTab(1, &middle));
  test::MovePointer(TabCentre(1));
  ASSERT_TRUE(test::WaitUntil([&] { return middle->close_button_shown(); }));
  test::ClickAt(OnScreen(frame_->handle(), Centre(middle->close_rect())));
  ASSERT_TRUE(test::WaitUntil([&] { return Told(kMsgCloseTab); }));
  EXPECT_EQ(observer_.report_codes.back(), report::kTabClosed);

  // The app window answers by removing the tab; with one tab left the strip goes.
  platform::PostMessage(frame_->handle(), kMsgRemoveTab, 1);
  platform::PostMessage(frame_->handle(), kMsgRemoveTab, 0);
  ASSERT_TRUE(test::WaitUntil([&] { return frame_->tab_count() == 1; }));
  // Tab 0 was the active one. When it is removed, the remaining tab becomes active without being
  // clicked.
  EXPECT_EQ(frame_->active_tab(), 2u);
  EXPECT_TRUE(frame_->tab_strip()->hidden());
  EXPECT_EQ(frame_->page_rect().top, CVLStandardWin::kCaptionHeight);
}

// Presses the close button of a frame of two tabs, and OK in the box that asks.
void CloseWithConfirmation(VLWebAppWinIMP& frame) {
  // The waits below still ask about the window when it has been destroyed, so they hold its handle
  // by value.
  const WindowHandle window = frame.handle();
  VLCtrlBase* close = nullptr;
  ASSERT_TRUE(WebappWindowManager::Instance().GetElement(window, kIdClose, &close));
  // Armed before the click on the close button: that click starts the box's loop from within the
  // wait below, and only this step can answer the box.
  SoonInside([&] { return frame.confirm_box() && Painted(frame.confirm_box()->handle()); },
             [&] {
               VLAppMessageBox* box = frame.confirm_box();
               Screenshot("close-confirmation");
               // ClickUntil asks whether the window is gone before it works out the next point, so
               // the box is not touched any more once the frame has closed.
               ClickUntil(
                   [box] { return OnScreen(box->handle(), Centre(box->ok_button()->rect())); },
                   [window] { return !platform::IsWindow(window); });
             });
  ClickUntil([&] { return OnScreen(window, Centre(close->rect())); },
             [&] { return !platform::IsWindow(window); });
}

TEST_F(FrameTest, ABoxOrAMenuTakesTheButtonThatOpenedItOutOfHoverAndItsTooltipAway) {
  OpenFrame(true);
  AddPage(0, 0x3366CC);
  AddPage(1, 0x33CC66);
  platform::PostMessage(frame_->handle(), kMsgRemoveLoading);
  VLCtrlBase* close = nullptr;
  ASSERT_TRUE(frame_->GetControl(kIdClose, &close));
  const Point at = OnScreen(frame_->handle(), Centre(close->rect()));
  test::MovePointer(at);
  // Hover and tooltip both have to be there first; otherwise finding them gone later would prove
  // nothing.
  ASSERT_TRUE(test::WaitUntil([&] { return close->state() == kStateHover && ToolTipShown(); }));

  bool seen_inside = false;
  SoonInside(
      [&] { return frame_->confirm_box() && Painted(frame_->confirm_box()->handle()); },
      [&] {
        EXPECT_EQ(close->state(), kStateNormal);
        EXPECT_TRUE(test::WaitUntil([] { return !ToolTipShown(); }))
            << "the tooltip stays over the box";
        Screenshot("box-over-the-close-button");
        VLAppMessageBox* box = frame_->confirm_box();
        seen_inside = true;
        // Cancel leaves the frame open. The box may then be dropped, or kept with its loop ended,
        // and either counts as closed.
        ClickUntil(
            [box] { return OnScreen(box->handle(), Centre(box->cancel_button()->rect())); },
            [&] { return !frame_->confirm_box() || !frame_->confirm_box()->in_modal_loop(); });
      });
  // A little apart from where the pointer rests, so that it is seen to get there.
  ClickUntil([&] { return Point{at.x + 1, at.y}; }, [&] { return seen_inside; });
  EXPECT_EQ(close->state(), kStateNormal);

  // The bottom bar's feedback menu, closed by one of its items.
  VirtualButton* feedback = frame_->bottom_bar()->feedback_button();
  int clicks = 0;
  SoonInside(
      [&] {
        VLWebAppMenu* menu = frame_->bottom_bar()->feedback_menu();
        return menu && menu->visible() && Painted(menu->handle());
      },
      [&] {
        EXPECT_EQ(feedback->state(), kStateNormal);
        const Rect place = platform::GetWindowRect(frame_->bottom_bar()->feedback_menu()->handle());
        // The offset falls in the menu's second item, which runs from 1 to 84 across and from 27
        // to 52 down within the menu.
        ClickSoon({place.left + 40, place.top + 39});
      });
  ClickUntil(
      [&] {
        const Point centre = OnScreen(frame_->handle(), Centre(feedback->rect()));
        // The point shifts by one pixel with each try, so a repeated click comes with a movement
        // of the pointer.
        return Point{centre.x + clicks++ % 2, centre.y};
      },
      [&] { return Told(kMsgFeedback); });
  EXPECT_EQ(feedback->state(), kStateNormal) << "the button stays in hover after its menu";
}

TEST_F(FrameTest, ClosingAFrameOfSeveralTabsAsksFirst) {
  OpenFrame(true);
  AddPage(0, 0x3366CC);
  AddPage(1, 0x33CC66);
  const WindowHandle window = frame_->handle();
  CloseWithConfirmation(*frame_);
  // The press on the close button is reported before the box is answered and the confirmation
  // after it, so one code is looked for at the front of the record and the other at its end.
  EXPECT_EQ(observer_.report_codes.front(), report::kClose);
  EXPECT_EQ(observer_.report_codes.back(), report::kCloseConfirmed);
  EXPECT_TRUE(Told(kMsgFrameDestroyed));
  EXPECT_FALSE(WebappWindowManager::Instance().IsRegistered(window));
}

TEST_F(FrameTest, OkClosesEvenWhereTheChoiceCannotBeKept) {
  // A folder where the settings file would be: it can be neither read nor written.
  ASSERT_TRUE(platform::CreateFolder(GetAccountDataFolder(0) + u"webapp.dat"));
  OpenFrame(true);
  AddPage(0, 0x3366CC);
  AddPage(1, 0x33CC66);
  CloseWithConfirmation(*frame_);
  // Failing to store the choice must not keep the frame open. The helper has already waited for
  // the window to be gone; the code shows that it went by way of the confirmation.
  EXPECT_EQ(observer_.report_codes.back(), report::kCloseConfirmed);
}

TEST_F(FrameTest, AFrameDestroyedWithoutClosingLeavesTheManager) {
  OpenFrame(false);
  const WindowHandle window = frame_->handle();
  ASSERT_TRUE(WebappWindowManager::Instance().IsRegistered(window));
  platform::DestroyWindow(window);
  // Read without dispatching anything in between: the frame has to leave the manager during the
  // DestroyWindow call itself, so that nobody can look up a window that no longer exists.
  EXPECT_FALSE(WebappWindowManager::Instance().IsRegistered(window));
  EXPECT_TRUE(Told(kMsgFrameDestroyed));
}

TEST_F(FrameTest, TheFailurePanelRetriesThroughItsButton) {
  OpenFrame(false);
  AddPage(0, 0x3366CC);
  frame_->ShowFailPage(0, true);
  EXPECT_FALSE(frame_->IsStartPictureShown(0));
  ASSERT_NE(frame_->fail_panel(), nullptr);
  EXPECT_EQ(frame_->fail_panel()->title_rect().height() > 0, true);
  test::DispatchQueuedMessages();
  Screenshot("failure-panel");
  ClickUntil(
      [&] { return OnScreen(frame_->handle(), Centre(frame_->fail_panel()->button_rect())); },
      [&] { return Told(kMsgRetry); });
  // A retry takes the failure panel away, and its button with it.
  EXPECT_FALSE(frame_->IsFailPageShown(0));

  // Offline, a retry only blinks.
  observer_.app_messages.clear();
  platform::PostMessage(frame_->handle(), kMsgOnlineState, 0);
  // The command is posted directly, because the panel that had the button is no longer shown.
  platform::PostMessage(frame_->handle(), kMsgCommand, kIdRetry);
  test::DispatchQueuedMessages();
  EXPECT_FALSE(Told(kMsgRetry));
  EXPECT_FALSE(Told(kMsgRefresh));
}

TEST_F(FrameTest, CommandsReportTheirCodesAndOfflineSharingOnlyAsks) {
  OpenFrame(false);
  AddPage(0, 0x3366CC);
  // Commands whose action leaves the frame as it is; 1012 is in the range but has no code.
  const std::pair<uint32_t, std::u16string_view> commands[] = {
      {1010, u"0x8001dfd"}, {1011, u"0x8001dfc"}, {1017, u"0x8001dfb"}, {1022, u"0x8001df9"},
      {1024, u"0x8001df8"}, {1025, u"0x8001dfa"}, {1012, u""}};
  for (const auto& [id, code] : commands) {
    observer_.app_messages.clear();
    observer_.report_codes.clear();
    platform::PostMessage(frame_->handle(), kMsgCommand, id);
    test::DispatchQueuedMessages();
    // A command without a code leaves the record empty, which is compared as an empty text. So
    // 1012 passes only when nothing was reported, while its message still has to reach the
    // observer below.
    EXPECT_EQ(observer_.report_codes.empty() ? u"" : observer_.report_codes.front(), code) << id;
    EXPECT_TRUE(Told(kMsgCommand)) << id;
  }

  platform::PostMessage(frame_->handle(), kMsgOnlineState, 0);
  // Offline, kMsgOfflineAction stands in for the whole command: no report code, no kMsgCommand,
  // and neither of the two specific messages goes out.
  for (uint32_t id : {kIdShare, kIdRate}) {
    observer_.app_messages.clear();
    observer_.report_codes.clear();
    platform::PostMessage(frame_->handle(), kMsgCommand, id);
    test::DispatchQueuedMessages();
    EXPECT_TRUE(observer_.report_codes.empty()) << id;
    EXPECT_TRUE(Told(kMsgOfflineAction)) << id;
    EXPECT_FALSE(Told(kMsgCommand) || Told(kMsgShare) || Told(kMsgRate)) << id;
  }
}

TEST_F(FrameTest, TheLoadingTextShowsBesideTheAnimationOnlyWithoutABottomBar) {
  // Each round drops the old frame and its pages before building the new one, so page_loading(0)
  // and pages_ refer to the current frame alone.
  for (const bool bottom_bar : {true, false}) {
    frame_.reset();
    pages_.clear();
    frame_ = std::make_unique<VLWebAppWinIMP>();
    frame_->SetMessageObserver(&observer_);
    if (!bottom_bar) frame_->SetSimpleFrame(false);
    // The loading text is handed over before Create, like the other settings of the frame.
    frame_->SetLoadingText(u"正在打开壁纸库");
    frame_->SetClientSize(796, 568);
    ASSERT_NE(frame_->Create(WindowHandle::kNone), WindowHandle::kNone);
    frame_->ShowAndActivate();
    AddPage(0, 0x3366CC);
    const LoadingCtrl* loading = frame_->page_loading(0);
    ASSERT_NE(loading, nullptr);
    // The text is empty exactly when there is a bottom bar, so the two truth values have to match
    // in both rounds.
    EXPECT_EQ(loading->text().empty(), bottom_bar);
    if (bottom_bar) continue;
    // Right of the frame, 5 px after it, and within the page.
    EXPECT_EQ(loading->text_rect().left, loading->frame_rect().right + 5);
    EXPECT_TRUE(frame_->page_rect().Contains(Centre(loading->text_rect())));
    Screenshot("loading-text", frame_->handle());
  }
}

TEST_F(FrameTest, TheFeedbackMenuOpensAndItsItemReachesTheAppWindow) {
  OpenFrame(false);
  AddPage(0, 0x3366CC);
  platform::PostMessage(frame_->handle(), kMsgRemoveLoading);
  test::DispatchQueuedMessages();
  VirtualButton* feedback = frame_->bottom_bar()->feedback_button();
  const auto menu_shown = [&] {
    VLWebAppMenu* menu = frame_->bottom_bar()->feedback_menu();
    return menu && menu->visible();
  };
  const auto menu_painted = [&] {
    return menu_shown() && Painted(frame_->bottom_bar()->feedback_menu()->handle());
  };
  // The menu blocks in its own loop once it is open, so whatever happens while it shows has to be
  // armed before the button is clicked.
  SoonInside(menu_painted, [&] {
    VLWebAppMenu* menu = frame_->bottom_bar()->feedback_menu();
    EXPECT_EQ(menu->size(), (Size{85, 53}));
    // Within the menu's 85 by 53, the second item ends at 84 and 52, which leaves a border of 1 px
    // on the right and at the bottom.
    EXPECT_EQ(menu->items()[1]->rect(), (Rect{1, 27, 84, 52}));
    const Rect place = platform::GetWindowRect(menu->handle());
    // From the button onto the menu, which stays open meanwhile.
    test::MovePointer({place.left + 40, place.top + 39});
    EXPECT_TRUE(menu->visible());
    Screenshot("menu", menu->handle());
    // Clicked without waiting here, so that the menu's own loop takes the click.
    ClickSoon({place.left + 40, place.top + 39});
  });
  ClickUntil([&] { return OnScreen(frame_->handle(), Centre(feedback->rect())); },
             [&] { return Told(kMsgFeedback); });
  EXPECT_FALSE(frame_->bottom_bar()->feedback_menu()->visible());
  // Going from the button to anywhere but the menu closes it, without a choice.
  observer_.app_messages.clear();
  SoonInside(menu_shown, [&] {
    // A pointer that is moved, not one that jumps: the window it reaches sees motion.
    const Point centre = Centre(platform::GetWindowRect(frame_->handle()));
    // The tool makes both moves itself: to the middle of the frame, then, after 0.05 seconds, 5 px
    // further on. The second one gives the motion there.
    InputSoon({"mousemove", std::to_string(centre.x), std::to_string(centre.y), "sleep", "0.05",
               "mousemove", std::to_string(centre.x + 5), std::to_string(centre.y + 5)});
  });
  // kMsgReportCode shows that the button was pressed, which a closed menu alone would not, since
  // the menu is also closed before the click. The menu has to be gone again as well before the
  // record is checked for a choice.
  ClickUntil([&] { return OnScreen(frame_->handle(), Centre(feedback->rect())); },
             [&] { return Told(kMsgReportCode) && !menu_shown(); });
  EXPECT_FALSE(Told(kMsgFeedback));
  EXPECT_FALSE(Told(kMsgReportApp));
}

TEST_F(FrameTest, FullScreenCoversTheScreenAndLeavingRestoresThePlace) {
  OpenFrame(false);
  AddPage(0, 0x3366CC);
  platform::PostMessage(frame_->handle(), kMsgRemoveLoading);
  test::DispatchQueuedMessages();
  // The place is compared exactly after full screen, so it is read only when the window manager
  // has finished moving the window.
  const Rect before = SettledRect(frame_->handle());
  const Rect screen = platform::GetScreenRect(frame_->handle());
  frame_->SetTitle(std::u16string(200, u'长'));

  platform::PostMessage(frame_->handle(), kMsgEnterFullScreen);
  platform::PostMessage(frame_->handle(), kMsgEnterFullScreen);  // Harmless twice.
  // page_rect is in client coordinates and is moved to the screen here. The page itself has to
  // match the screen, not just the window around it.
  const auto page_on_screen = [&] {
    const Rect page = frame_->page_rect();
    return Rect::At(OnScreen(frame_->handle(), page.origin()), page.size());
  };
  ASSERT_TRUE(test::WaitUntil([&] { return page_on_screen() == screen; }));
  EXPECT_EQ(platform::GetWindowRect(pages_[0]->handle()), screen);
  WindowHandle strip = WindowHandle::kNone;
  ASSERT_TRUE(frame_->GetFullScreenTitleWindow(&strip));
  EXPECT_EQ(platform::GetWindowRect(strip).height(), FullScreenTitileWin::kCollapsedHeight);

  // The strip opens when the pointer touches the top edge of the screen, and folds up again once
  // the pointer is well below it, at 300 px.
  test::MovePointer({screen.width() / 2, 0});
  ASSERT_TRUE(test::WaitUntil([&] {
    return platform::GetWindowRect(strip).height() == FullScreenTitileWin::kExpandedHeight;
  }));
  // A title too long for the strip ends before its buttons, cut.
  const FullScreenTitileWin& title = frame_->full_screen_title();
  ASSERT_TRUE(test::WaitUntil([&] { return !title.title_rect().IsEmpty(); }));
  EXPECT_LT(title.title_rect().right, title.buttons_left());
  // The navigation buttons move to the strip in full screen, so this rectangle and the title's
  // share the strip's coordinates.
  EXPECT_GT(title.title_rect().left, frame_->refresh_button()->rect().right);
  Screenshot("full-screen");
  test::MovePointer({screen.width() / 2, 300});
  ASSERT_TRUE(test::WaitUntil([&] {
    return platform::GetWindowRect(strip).height() == FullScreenTitileWin::kCollapsedHeight;
  }));

  platform::PostMessage(frame_->handle(), kMsgLeaveFullScreen);
  ASSERT_TRUE(test::WaitUntil([&] { return platform::GetWindowRect(frame_->handle()) == before; }));
  EXPECT_FALSE(platform::IsWindow(strip));
  // The strip had borrowed the frame's buttons. They have to belong to the frame again, since the
  // strip's window is destroyed.
  EXPECT_EQ(frame_->forward_button()->parent(), frame_->handle());
}

// A fixed size takes away the resize borders alone: the app store and the personal centre have one.
class FrameSizing : public FrameTest, public testing::WithParamInterface<bool> {};

TEST_P(FrameSizing, TheMaximiseButtonAndACaptionDoubleClickMaximiseAndRestore) {
  OpenFrame(true, true, /*fixed_size=*/GetParam());
  AddPage(0, 0x3366CC);
  AddPage(1, 0x33CC66);
  platform::PostMessage(frame_->handle(), kMsgRemoveLoading);
  const Rect before = SettledRect(frame_->handle());
  const auto button_centre = [&] {
    return OnScreen(frame_->handle(), Centre(frame_->max_button()->rect()));
  };
  ClickUntil(button_centre, [&] { return platform::IsZoomed(frame_->handle()); });
  // The button's face can change a little later than the window's state, so it is waited for
  // separately.
  ASSERT_TRUE(test::WaitUntil([&] { return frame_->max_button()->checked() == 1; }));
  EXPECT_EQ(platform::GetWindowRect(frame_->handle()).size(),
            platform::GetWorkArea(frame_->handle()).size());
  // Maximised, the page still stops 2 px short of the window's right edge.
  EXPECT_EQ(frame_->page_rect().right, platform::GetWorkArea(frame_->handle()).width() - 2);
  Screenshot("maximised", frame_->handle());
  ClickUntil(button_centre, [&] { return !platform::IsZoomed(frame_->handle()); });
  ASSERT_TRUE(test::WaitUntil([&] { return platform::GetWindowRect(frame_->handle()) == before; }));
  EXPECT_EQ(frame_->max_button()->checked(), 0);

  // On the title, right of the navigation buttons and left of the system buttons.
  const auto caption = [&] {
    // Half of the free caption across and 16 px down, the middle of a caption 32 px high. It is
    // worked out anew for each use, because maximising changes the width.
    return OnScreen(frame_->handle(), {frame_->caption_width() / 2, 16});
  };
  // The two clicks are 50 ms apart, close enough to be taken as one double click.
  test::ClickTwice(caption(), std::chrono::milliseconds(50));
  // The maximised state can be reported before the window has its new size. Waiting for both makes
  // sure that the next double click aims at the caption where it really is.
  ASSERT_TRUE(test::WaitUntil([&] {
    return platform::IsZoomed(frame_->handle()) &&
           platform::GetWindowRect(frame_->handle()) == platform::GetWorkArea(frame_->handle());
  }));
  test::ClickTwice(caption(), std::chrono::milliseconds(50));
  ASSERT_TRUE(test::WaitUntil([&] {
    return !platform::IsZoomed(frame_->handle()) &&
           platform::GetWindowRect(frame_->handle()) == before;
  }));

  const Rect screen = platform::GetScreenRect(frame_->handle());
  platform::PostMessage(frame_->handle(), kMsgEnterFullScreen);
  // The page shows in the screen's corner, which the window did not reach before.
  ASSERT_TRUE(test::WaitUntil([&] {
    // Either page's colour will do, as the check is that a page reaches the corner, not which tab
    // is shown.
    const uint32_t corner = test::ScreenColourAt({screen.left + 1, screen.bottom - 2});
    return corner == 0x3366CC || corner == 0x33CC66;
  }));
  platform::PostMessage(frame_->handle(), kMsgLeaveFullScreen);
  EXPECT_TRUE(test::WaitUntil([&] { return platform::GetWindowRect(frame_->handle()) == before; }));
}

// Bool() runs each test with false and with true. The suffixes become part of the test names, so
// they have to differ from each other and keep to letters and digits.
INSTANTIATE_TEST_SUITE_P(FrameTest, FrameSizing, testing::Bool(),
                         [](const auto& info) { return info.param ? "FixedSize" : "Resizable"; });

TEST_F(FrameTest, TheShareTipShowsAFewTimesAndNeverAfterItsCloseButton) {
  observer_.first_query = true;
  OpenFrame(false);
  AddPage(0, 0x3366CC);
  platform::PostMessage(frame_->handle(), kMsgRemoveLoading);
  ASSERT_TRUE(test::WaitUntil([&] { return frame_->bottom_bar()->share_tip() != nullptr; }));
  TipWin* tip = frame_->bottom_bar()->share_tip();
  const Rect place = platform::GetWindowRect(tip->handle());
  // The button's rectangle is in the frame's client coordinates and the tip's in the screen's, so
  // the button is moved to the screen before the two are compared.
  const Rect share =
      Rect::At(OnScreen(frame_->handle(), frame_->bottom_bar()->share_button()->rect().origin()),
               frame_->bottom_bar()->share_button()->rect().size());
  EXPECT_EQ(place.size(), TipWin::kSize);
  EXPECT_EQ(place.bottom, share.top - 2);
  Screenshot("tip", tip->handle());

  // Closing the tip makes share_tip() null, so the handle is taken beforehand; it is what the
  // waits and the check of the destroyed window use.
  const WindowHandle tip_window = tip->handle();
  ClickUntil([&] { return OnScreen(tip_window, Centre(tip->close_button()->rect())); },
             [&] { return frame_->bottom_bar()->share_tip() == nullptr; });
  EXPECT_FALSE(platform::IsWindow(tip_window));
  const auto storage =
      platform::OpenKeyValueStorage(WideToUtf8(GetAllUsersDataFolder() + u"webapp.dat"));
  ASSERT_TRUE(storage);
  uint32_t count = 0;
  platform::GetDword(*storage, "ShareTipShowCount", count);
  // The close button writes kNeverShowTip into the counter itself, so one entry holds both how
  // often the tip was shown and that it is no longer wanted.
  EXPECT_EQ(count, VLBottomFrameCtrl::kNeverShowTip);

  // Never again, in another frame too.
  frame_->ShowStartPicture(0);
  frame_->HideStartPicture(0);
  EXPECT_EQ(frame_->bottom_bar()->share_tip(), nullptr);
}

TEST_F(FrameTest, InNarrowWindowsControlsNeverOverlapAndTextsAreCut) {
  // The clock's window, 420 wide, and the narrowest one; a window is 4 wider than its client size.
  for (const int width : {416, CVLStandardWin::kMinTrackSize.width - 4}) {
    // Assigning the new frame destroys the one from the round before. The narrowest frame comes
    // last and outlives the loop, because the checks after it depend on its lack of room.
    frame_ = std::make_unique<VLWebAppWinIMP>();
    frame_->SetMessageObserver(&observer_);
    frame_->ShowTopmostButton(true);
    frame_->ShowFullScreenButton(true);
    frame_->SetTitle(u"一个标题很长很长很长很长很长的应用");
    frame_->SetClientSize(width, 260);
    ASSERT_NE(frame_->Create(WindowHandle::kNone), WindowHandle::kNone);
    frame_->ShowAndActivate();
    AddPage(0, 0x3366CC);
    platform::PostMessage(frame_->handle(), kMsgRemoveLoading);
    ASSERT_TRUE(test::WaitUntil([&] {
      return frame_->client_rect().width() == width + 4 && !frame_->safety_tip_rect().IsEmpty();
    }));
    std::vector<Rect> caption{frame_->backward_button()->rect(), frame_->forward_button()->rect(),
                              frame_->refresh_button()->rect(), frame_->title_rect()};
    for (const uint32_t id : {kIdClose, kIdMaximize, kIdMinimize, kIdFullScreen, kIdTopmost}) {
      VLCtrlBase* button = nullptr;
      ASSERT_TRUE(frame_->GetControl(id, &button));
      if (!button->hidden()) caption.push_back(button->rect());
    }
    // Starting j after i compares each pair once and no rectangle with itself.
    for (size_t i = 0; i < caption.size(); ++i) {
      for (size_t j = i + 1; j < caption.size(); ++j) {
        EXPECT_TRUE(caption[i].Intersect(caption[j]).IsEmpty())
            << width << ": " << i << " and " << j;
      }
    }
    // The safety tip's text has to end before the leftmost button of the bottom bar, which means
    // cutting it when the window is narrow.
    EXPECT_LT(frame_->safety_tip_rect().right, frame_->bottom_bar()->buttons_left()) << width;
    Screenshot(("narrow-" + std::to_string(width)).c_str(), frame_->handle());
  }
  // The narrowest frame had no room for its topmost button; the full-screen strip has.
  VirtualButton* topmost = frame_->topmost_button();
  ASSERT_TRUE(topmost->hidden());
  // Full screen moves the button to the strip, which is as wide as the screen, so it gets its
  // usual 24 by 24 there and is visible.
  platform::PostMessage(frame_->handle(), kMsgEnterFullScreen);
  WindowHandle strip = WindowHandle::kNone;
  ASSERT_TRUE(test::WaitUntil([&] { return frame_->GetFullScreenTitleWindow(&strip); }));
  EXPECT_EQ(topmost->parent(), strip);
  EXPECT_FALSE(topmost->hidden());
  EXPECT_EQ(topmost->rect().size(), (Size{24, 24}));
  platform::PostMessage(frame_->handle(), kMsgLeaveFullScreen);
  // Back in the narrow caption the button has to hide again. Its being shown in the strip must not
  // carry over to the frame.
  ASSERT_TRUE(test::WaitUntil([&] { return !frame_->full_screen() && topmost->hidden(); }));
}

TEST_F(FrameTest, ElementsOfASimpleFrameLeaveTheOutPointerAlone) {
  OpenFrame(false, false);
  // The address is made up and only compared, never followed. It differs from null, so an out
  // pointer that was cleared would be noticed too.
  VLCtrlBase* element = reinterpret_cast<VLCtrlBase*>(0x1234);
  // This frame has no forward element to give, yet the answer is true and the pointer keeps its
  // value. As with GetControl, the caller has to look at the pointer to know whether anything was
  // found.
  EXPECT_TRUE(WebappWindowManager::Instance().GetElement(frame_->handle(), kIdForward, &element));
  EXPECT_EQ(element, reinterpret_cast<VLCtrlBase*>(0x1234));
  EXPECT_TRUE(WebappWindowManager::Instance().GetElement(frame_->handle(), kIdClose, &element));
  EXPECT_NE(element, reinterpret_cast<VLCtrlBase*>(0x1234));
  // False is kept for a window that the manager does not know.
  EXPECT_FALSE(
      WebappWindowManager::Instance().GetElement(WindowHandle{999999}, kIdClose, &element));
}

}  // namespace
}  // namespace velmo
