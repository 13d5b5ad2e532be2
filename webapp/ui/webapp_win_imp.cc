/*
 * Lays out and paints an application window's frame: navigation and feedback buttons, tab strip,
 * page area and bottom bar. Create makes the standard window, registers it, builds the controls
 * and calls Layout, which works out the rectangles. Relayout does that again, hands the rectangles
 * to the controls and moves the active page, and DrawClient paints from the same rectangles. The
 * has_ flags decide which controls are built, so they need to be set before Create.
 */
#include "webapp/ui/webapp_win_imp.h"

#include <algorithm>

#include "platform/base/delete_soon.h"
#include "platform/window/message_loop.h"
#include "webapp/common/folders.h"
#include "webapp/ui/bottom_frame_ctrl.h"
#include "webapp/ui/fail_ctrl.h"
#include "webapp/ui/frame_tab_record.h"
#include "webapp/ui/message_box.h"
#include "webapp/ui/tab_ctrl.h"
#include "webapp/ui/ui_helpers.h"
#include "webapp/ui/webapp_window_manager.h"

namespace velmo {
namespace {

constexpr Argb kBarColor = MakeArgb(255, 241, 241, 241);
constexpr TextColor kSafetyTipColor = 0x808080;
constexpr uint32_t kSafetyTipFormat =
    platform::kTextEndEllipsis | platform::kTextNoPrefix | platform::kTextVCenter;
constexpr std::u16string_view kDefaultSafetyTip = u"安全提示：请勿在应用窗口内输入Kix帐号和密码";
constexpr Size kFailPanelSize{260, 80};
constexpr Size kWatermarkSize{182, 200};
constexpr int kNavigationIconOffset = 6;
constexpr Rect kBackwardRect{4, 2, 32, 30};
constexpr Rect kForwardRect{34, 2, 62, 30};
constexpr Rect kRefreshRect{63, 2, 91, 30};
constexpr int kCaptionControlGap = 4;  // Between the navigation buttons and what follows them.
constexpr int kFeedbackGap = 15;       // Right of the feedback button.
constexpr int kFeedbackSize = 24;
constexpr int kSafetyTipLeft = 10;
constexpr int kSafetyTipRightMargin = 150;
constexpr int kSafetyTipGap = 10;  // Left of the bottom bar's buttons.

}  // namespace

// The title and the caption's buttons keep clear of the navigation buttons.
VLWebAppWinIMP::VLWebAppWinIMP() { set_caption_left(kRefreshRect.right + kCaptionControlGap); }

VLWebAppWinIMP::~VLWebAppWinIMP() {
  alive_.reset();
  // The counterpart of Register in Create; the manager was given a plain pointer to this object.
  WebappWindowManager::Instance().Unregister(handle());
  platform::KillTimer(handle(), kStartPictureTimer);
  // A confirmation whose loop is still on the stack unwinds before its memory goes.
  if (confirm_box_) platform::DeleteSoon(std::move(confirm_box_));
  tabs_.clear();
}

bool VLWebAppWinIMP::SetMessageObserver(MessageObserverInterface* observer) {
  // Null is refused, so an observer can be replaced but not taken away.
  if (!observer) return false;
  observer_ = observer;
  // A bar that is built later takes the observer in CreateFrameControls, so this call may come
  // before or after Create.
  if (bottom_bar_) bottom_bar_->SetOwner(observer);
  return true;
}

void VLWebAppWinIMP::SetRunInfo(RunInfo* run_info) { run_info_ = run_info; }

void VLWebAppWinIMP::EnableTabs(bool enable) { multiple_tabs_ = enable; }

void VLWebAppWinIMP::SetLoadingText(std::u16string_view text) { loading_text_ = text; }

void VLWebAppWinIMP::SetSafetyTipText(std::u16string_view text) { safety_tip_text_ = text; }

// Works before and after Create: the cleared flags keep CreateFrameControls from building the
// controls, and those already built are hidden.
void VLWebAppWinIMP::SetSimpleFrame(bool no_start_picture) {
  has_feedback_ = false;
  has_bottom_bar_ = false;
  has_navigation_ = false;
  no_start_picture_ = no_start_picture;
  bottom_bar_rect_ = {};
  // With no navigation buttons to keep clear of, the caption may begin at the left edge.
  set_caption_left(0);
  for (VLCtrlBase* control : std::initializer_list<VLCtrlBase*>{
           feedback_.get(), bottom_bar_.get(), forward_.get(), backward_.get(), refresh_.get()}) {
    if (control) control->SetHidden(true);
  }
  // The window loses just the height that Layout no longer sets aside for the bar, so the page
  // keeps its own. Before there is a window, the stored size is changed instead.
  if (platform::IsWindow(handle())) {
    const Rect window = platform::GetWindowRect(handle());
    ResizeWindow(window.width(), window.height() - VLBottomFrameCtrl::kHeight);
  } else {
    ResizeWindow(window_size().width, window_size().height - VLBottomFrameCtrl::kHeight);
  }
  Layout();
}

void VLWebAppWinIMP::SetPageSize(int width, int height) {
  const int bar = has_bottom_bar_ ? kBottomMargin + VLBottomFrameCtrl::kHeight : 0;
  SetClientSize(width, height + bar);
}

WindowHandle VLWebAppWinIMP::Create(WindowHandle owner) {
  const WindowHandle window = CVLStandardWin::Create(owner);
  // A failed creation ends here, before anything is registered. The controls below need the
  // handle, so they cannot be built earlier.
  if (window == WindowHandle::kNone) return window;
  WebappWindowManager::Instance().Register(window, this);
  CreateFrameControls();
  Layout();
  return window;
}

bool VLWebAppWinIMP::SetTimer(uintptr_t timer_id, uint32_t period_ms) {
  platform::SetTimer(handle(), timer_id, period_ms);
  return true;
}

void VLWebAppWinIMP::KillTimer(uintptr_t timer_id) { platform::KillTimer(handle(), timer_id); }

std::unique_ptr<VirtualButton> VLWebAppWinIMP::MakeNavigationButton(uint32_t id,
                                                                    std::u16string_view stem,
                                                                    std::u16string_view tooltip) {
  auto button = std::make_unique<VirtualButton>(id, handle(), handle());
  // The pictures' names are the stem with an ending: "forward" gives forwardnormal.png,
  // forwardHover.png and forwardPushed.png.
  const std::u16string name(stem);
  button->SetIcon(GetResPath(name + u"normal.png"), kStateNormal);
  button->SetIcon(GetResPath(name + u"Hover.png"), kStateHover);
  button->SetIcon(GetResPath(name + u"Pushed.png"), kStatePressed);
  button->SetToolTipText(tooltip);
  button->icon_x_offset = kNavigationIconOffset;
  // The control table takes a plain pointer; the caller has to keep the returned owner for as long
  // as the entry is in use.
  SetControl(id, button.get());
  return button;
}

// Each group is built only where its flag is set and it does not exist yet, so a second call
// replaces nothing. forward_ stands for all three navigation buttons in that test.
void VLWebAppWinIMP::CreateFrameControls() {
  if (has_feedback_ && !feedback_) {
    feedback_ = std::make_unique<VirtualButton>(kIdFeedback, handle(), handle());
    feedback_->SetIcon(GetResPath(u"icon_feedback_appstore.png"), kStateNormal);
    feedback_->SetIcon(GetResPath(u"icon_feedback_appstore_hover.png"), kStateHover);
    feedback_->SetIcon(GetResPath(u"icon_feedback_appstore_down.png"), kStatePressed);
    feedback_->SetToolTipText(u"反馈");
    SetControl(kIdFeedback, feedback_.get());
  }
  if (has_navigation_ && !forward_) {
    forward_ = MakeNavigationButton(kIdForward, u"forward", u"前进");
    forward_->SetIcon(GetResPath(u"icon\\icon_forward_disable.png"), kStateDisabled);
    forward_->SetState(kStateDisabled);
    backward_ = MakeNavigationButton(kIdBackward, u"backward", u"后退");
    backward_->SetIcon(GetResPath(u"icon\\icon_backward_disable.png"), kStateDisabled);
    backward_->SetState(kStateDisabled);
    refresh_ = MakeNavigationButton(kIdRefresh, u"refresh", u"刷新");
    // The button has two faces. Face 0 refreshes; face 1, named by the last argument of the calls
    // below, has the stop pictures and tooltip. SetChecked(1) makes it start out as the stop
    // button.
    refresh_->SetToggle(true);
    refresh_->SetIcon(GetResPath(u"icon\\icon_stoprefresh_normal.png"), kStateNormal, 1);
    refresh_->SetIcon(GetResPath(u"icon\\icon_stoprefresh_hover.png"), kStateHover, 1);
    refresh_->SetIcon(GetResPath(u"icon\\icon_stoprefresh_down.png"), kStatePressed, 1);
    refresh_->SetToolTipText(u"停止刷新", 1);
    refresh_->SetChecked(1);
  }
  if (has_bottom_bar_ && !bottom_bar_) {
    bottom_bar_ = std::make_unique<VLBottomFrameCtrl>(kIdBottomBar, handle());
    bottom_bar_->Init();
    bottom_bar_->SetOwner(observer_);
    SetControl(kIdBottomBar, bottom_bar_.get());
  }
}

// Works out the rectangles; of the controls, only the bottom bar is moved here, and Relayout
// places the others. The bar comes before the page because the page ends where the bar begins.
void VLWebAppWinIMP::Layout() {
  const Rect client = client_rect();
  const int w = client.width(), h = client.height();
  if (has_navigation_) {
    backward_rect_ = kBackwardRect;
    forward_rect_ = kForwardRect;
    refresh_rect_ = kRefreshRect;
  }
  if (multiple_tabs_)
    tab_strip_rect_ = {2, kCaptionHeight, w - 2, kCaptionHeight + kTabStripHeight};
  if (bottom_bar_ && !bottom_bar_->hidden()) {
    bottom_bar_rect_ = {2, h - kBottomMargin - VLBottomFrameCtrl::kHeight, w - 2,
                        h - kBottomMargin};
    bottom_bar_->SetRect(bottom_bar_rect_);
    bottom_bar_->Layout();
  } else {
    // An empty rectangle stands for "no bar": DrawClient then skips it, and the page gets its
    // height.
    bottom_bar_rect_ = {};
  }
  if (has_feedback_) {
    // Where the caption has no room for it, it has no place rather than one over another control.
    const int right = caption_width() - kFeedbackGap;
    // With the caption beginning at 95, the button needs a right edge of at least 119, so a
    // caption width of 134. At a width of 600 it covers 561 to 585, and the caption is then cut to
    // 561 so that it ends before the button.
    const bool fits = right - kFeedbackSize >= caption_left();
    feedback_rect_ = fits ? Rect{right - kFeedbackSize, 4, right, 28} : Rect{};
    if (fits) set_caption_width(feedback_rect_.left);
  }
  // The page gives up the strip's height only while a strip exists and shows, although
  // tab_strip_rect_ is set as soon as tabs are enabled.
  const bool strip = tab_strip_ && !tab_strip_->hidden();
  page_rect_ = {2, kCaptionHeight + (strip ? kTabStripHeight : 0), w - 2,
                h - kBottomMargin - bottom_bar_rect_.height()};
}

Rect VLWebAppWinIMP::FailPanelRect() const {
  Rect panel;
  // In a page 796 wide the margins are (796 - 260) / 2 = 268 on either side.
  CenterRectIn(panel, page_rect_, kFailPanelSize.width, kFailPanelSize.height);
  return panel;
}

void VLWebAppWinIMP::Relayout() {
  // Layout reads the caption's width to place the feedback button, so the system buttons are laid
  // out first.
  LayoutSysButtons();
  Layout();
  if (const FrameTabRecord* active = FindTab(active_tab_);
      active && platform::IsWindow(active->page)) {
    platform::MoveWindow(active->page, page_rect_);
  }
  // In full screen the navigation buttons keep the rectangles they have.
  if (!full_screen()) {
    if (forward_) forward_->SetRect(forward_rect_);
    if (backward_) backward_->SetRect(backward_rect_);
    if (refresh_) refresh_->SetRect(refresh_rect_);
  }
  if (feedback_) feedback_->SetRect(feedback_rect_);
  if (tab_strip_) {
    tab_strip_->SetRect(tab_strip_rect_);
    tab_strip_->Layout();
  }
  if (fail_panel_) fail_panel_->Layout(FailPanelRect());
}

void VLWebAppWinIMP::InvalidatePage() const { platform::InvalidateRect(handle(), page_rect_); }

// Paints from back to front: the white page, the bar, the controls, then what covers the page of
// the active tab. The start pictures lie under the loading animations, the failure panel over
// both, and the blinking fill hides them all.
void VLWebAppWinIMP::DrawClient(CCanvas* canvas, const Rect&) {
  canvas->FillSolidRect(0xFFFFFFFF, page_rect_);
  const FrameTabRecord* active = FindTab(active_tab_);
  // Layout leaves this rectangle non-empty only when the bar exists, which DrawSafetyTip relies on
  // when it asks the bar where its buttons begin.
  if (!bottom_bar_rect_.IsEmpty()) {
    DrawBottomBar(canvas);
    if (!active || !active->start_picture_shown) DrawSafetyTip(canvas);
  }
  for (VirtualButton* button : {forward_.get(), backward_.get(), refresh_.get()}) {
    // A button whose parent is another window is not painted here.
    if (button && button->parent() == handle()) button->Paint(canvas);
  }
  if (tab_strip_) tab_strip_->Paint(canvas);
  if (bottom_bar_) bottom_bar_->Paint(canvas);
  if (feedback_ && has_feedback_) feedback_->Paint(canvas);
  if (!active) return;
  if (active->start_picture_shown) {
    DrawStartPictures(canvas);
    if (active->page_loading) active->page_loading->Draw(canvas);
    if (active->bar_loading) active->bar_loading->Draw(canvas);
  }
  if (active->fail_page_shown && fail_panel_) fail_panel_->Draw(canvas);
  if (blinking_) canvas->FillSolidRect(0xFFFFFFFF, page_rect_);
}

void VLWebAppWinIMP::DrawBottomBar(CCanvas* canvas) {
  const Rect& bar = bottom_bar_rect_;
  const Point left{bar.left, bar.bottom - 1}, right{bar.right - 1, bar.bottom - 1};
  // Read before the fill overwrites it. The left corner's colour serves for both corners; if it
  // cannot be read, they take the bar's colour.
  const auto corner = platform::GetCanvasPixel(canvas->handle(), left);
  canvas->FillSolidRect(kBarColor, bar);
  // The window's rounded corners stay as they were.
  if (corner) {
    platform::SetCanvasPixel(canvas->handle(), left, *corner);
    platform::SetCanvasPixel(canvas->handle(), right, *corner);
  }
  separator_.SetMode({});
  // The line lies one pixel above the bar, on the last row of the page area, so it has to be drawn
  // after the page's white fill.
  canvas->DrawTexture(separator_, {bar.left, bar.top - 1, bar.right, bar.top});
}

void VLWebAppWinIMP::DrawSafetyTip(CCanvas* canvas) {
  const std::u16string_view text =
      safety_tip_text_.empty() ? kDefaultSafetyTip : std::u16string_view(safety_tip_text_);
  const Font font = CreateNormalUiFont();
  Size size;
  GetTextExtent(size, text, canvas->GetDC(), &font);
  const int top = (VLBottomFrameCtrl::kHeight - size.height) / 2 + bottom_bar_rect_.top + 1;
  // Cut with an ellipsis where the bar's buttons begin, in a narrow window long before its end.
  const int right = std::min(bottom_bar_rect_.right - kSafetyTipRightMargin,
                             bottom_bar_->buttons_left() - kSafetyTipGap);
  // The right edge never falls left of the start, so a very narrow window gives an empty
  // rectangle, not an inverted one.
  safety_tip_rect_ = {kSafetyTipLeft, top, std::max(right, kSafetyTipLeft), top + size.height};
  DrawCanvasText(canvas, text, safety_tip_rect_, &font, kSafetyTipColor, kSafetyTipFormat);
}

// Three optional layers, each skipped when its picture is not loaded: the start picture stretched
// over the page, the watermark in a centred 182 by 200 rectangle, and last the picture that covers
// the whole page again.
void VLWebAppWinIMP::DrawStartPictures(CCanvas* canvas) {
  if (!start_picture_.empty()) {
    start_picture_.SetMode({platform::ModeKind::kNineGrid, {10, 10, 10, 10}});
    canvas->DrawTexture(start_picture_, page_rect_);
  }
  if (!watermark_.empty()) {
    Rect mark;
    CenterRectIn(mark, page_rect_, kWatermarkSize.width, kWatermarkSize.height);
    watermark_.SetMode({platform::ModeKind::kCentered, {}});
    canvas->DrawTexture(watermark_, mark);
  }
  if (!cloudy_.empty()) {
    cloudy_.SetMode({});
    canvas->DrawTexture(cloudy_, page_rect_);
  }
}

void VLWebAppWinIMP::ShowAndActivate() {
  // The failure page is set up before the window shows. Without an active tab it goes to tab 0.
  if (!online_ && !works_offline_) ShowFailPage(active_tab_ == kNoTab ? 0 : active_tab_, true);
  // Sent, not posted, so the activation has been handled before the window appears.
  if (active_tab_ == kNoTab) platform::SendMessage(handle(), kMsgActivateTab, kNoTab, 0);
  platform::ShowWindow(handle(), true);
  platform::InvalidateWindow(handle());
  BringToFront();
}

void VLWebAppWinIMP::BringToFront() {
  if (platform::IsIconic(handle())) {
    platform::SendMessage(handle(), platform::kMsgSysCommand, platform::kSysRestore);
  }
  if (!platform::IsWindowVisible(handle())) platform::ShowWindow(handle(), true);
  // Noted first, because the window is made topmost below in any case and must stay so only where
  // its topmost button is shown and checked.
  const bool keep_on_top =
      topmost_button_shown() && topmost_button() && topmost_button()->checked();
  // Going topmost and back lifts the window above the others even where the system refuses the
  // change of foreground window.
  platform::SetTopmost(handle(), true);
  if (!keep_on_top) platform::SetTopmost(handle(), false);
  platform::SetForegroundWindow(handle());
}

// Posted, as in RequestFullScreen and Minimize, so the call returns before the window acts and may
// be made from within one of its own handlers.
void VLWebAppWinIMP::Close() { platform::PostMessage(handle(), platform::kMsgClose); }

void VLWebAppWinIMP::RequestFullScreen() { platform::PostMessage(handle(), kMsgEnterFullScreen); }

void VLWebAppWinIMP::Flash() { platform::FlashWindow(handle()); }

void VLWebAppWinIMP::Minimize() {
  platform::PostMessage(handle(), platform::kMsgSysCommand, platform::kSysMinimize);
}

bool VLWebAppWinIMP::GetFullScreenTitleWindow(WindowHandle* window) const {
  // On false the caller's variable is left untouched.
  if (!window || !full_screen() || !platform::IsWindow(title_strip_.handle())) return false;
  *window = title_strip_.handle();
  return true;
}

bool VLWebAppWinIMP::PreTranslateMessage(const Message& message) {
  // Only kOk from the observer counts as handled; without an observer the message goes on as
  // usual.
  return observer_ && observer_->PreTranslateMessage(message) == kOk;
}

void VLWebAppWinIMP::OnFinalMessage() { TellApp(kMsgFrameDestroyed); }

}  // namespace velmo
