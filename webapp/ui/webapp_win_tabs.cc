// The frame's tabs: adding, activating and removing them, and what covers a tab's page until it is
// ready: the start picture with its loading animations, or the connection-failure panel.

#include <algorithm>

#include "platform/window/message_loop.h"
#include "webapp/common/folders.h"
#include "webapp/ui/bottom_frame_ctrl.h"
#include "webapp/ui/fail_ctrl.h"
#include "webapp/ui/frame_tab_record.h"
#include "webapp/ui/tab_ctrl.h"
#include "webapp/ui/ui_helpers.h"
#include "webapp/ui/ui_services.h"
#include "webapp/ui/webapp_win_imp.h"

namespace velmo {
namespace {

constexpr std::u16string_view kLoadingTitle = u"正在加载...";
constexpr std::u16string_view kFailIcon = u"ErrorIcon\\icon_Error_big.png";
constexpr std::u16string_view kFailTitle = u"连接失败";
constexpr std::u16string_view kFailHint = u"请确认网络已连接，然后点击重试";
constexpr Size kLoadingBox{200, 75};
constexpr Size kLoadingFrame{48, 48};
constexpr Size kBarLoadingBox{200, 20};
constexpr int kBarLoadingLeft = 9;
constexpr int kBarLoadingGap = 10;  // Left of the bar's buttons.

}  // namespace

VLWebAppWinIMP::FrameTabRecord* VLWebAppWinIMP::FindTab(TabId tab) const {
  const auto found = tabs_.find(tab);
  return found == tabs_.end() ? nullptr : found->second.get();
}

// Creates an empty record on first use, so ShowStartPicture and ShowFailPage may run for a tab
// before AddTab does. Such a record has no page window and is not linked to its neighbours until
// AddTab fills it in. The map holds the records by pointer, so a reference to one stays good until
// RemoveTab erases it.
VLWebAppWinIMP::FrameTabRecord& VLWebAppWinIMP::FindOrAddTab(TabId tab) {
  auto& record = tabs_[tab];
  if (!record) {
    record = std::make_unique<FrameTabRecord>();
    record->id = tab;
  }
  return *record;
}

bool VLWebAppWinIMP::IsStartPictureShown(TabId tab) const {
  const FrameTabRecord* record = FindTab(tab);
  return record && record->start_picture_shown;
}

bool VLWebAppWinIMP::IsFailPageShown(TabId tab) const {
  const FrameTabRecord* record = FindTab(tab);
  return record && record->fail_page_shown;
}

LoadingCtrl* VLWebAppWinIMP::page_loading(TabId tab) const {
  const FrameTabRecord* record = FindTab(tab);
  return record ? record->page_loading.get() : nullptr;
}

// The window check lets callers pass a record that has no page yet, or whose page window is
// already gone.
void VLWebAppWinIMP::ShowPageWindow(const FrameTabRecord& record, bool show) const {
  if (platform::IsWindow(record.page)) platform::ShowWindow(record.page, show);
}

// Returns 0 when the tab is refused and 1 when it is added. A frame without multiple tabs takes
// tab 0 alone.
intptr_t VLWebAppWinIMP::AddTab(TabId tab, WindowHandle page) {
  if (!multiple_tabs_ && tab != 0) return 0;
  FrameTabRecord& record = FindOrAddTab(tab);
  record.page = page;
  // A cover may have gone up before the page window arrived, so the page is shown only when
  // neither the start picture nor the failure panel is over it.
  if (tab == active_tab_) {
    ShowPageWindow(record, !record.start_picture_shown && !record.fail_page_shown);
  }
  // Appends the tab to the chain that ChooseNextTab follows: after tabs 0, 1 and 2 are added in
  // turn, tab 1 has previous 0 and next 2. The second test keeps a tab that is already the tail
  // from being linked to itself.
  if (FrameTabRecord* tail = FindTab(tail_tab_); tail && tail_tab_ != tab) {
    record.previous = tail_tab_;
    tail->next = tab;
  }
  tail_tab_ = tab;

  if (tab == 0 && !tab_strip_) {
    tab_strip_ = std::make_unique<VLBrowserTabCtrl>(kIdTabStrip, handle());
    tab_strip_->SetRect(tab_strip_rect_);
    tab_strip_->SetStateImage(kStateNormal, GetResPath(u"tab_bg.png"));
    tab_strip_->Invalidate();
  }
  if (tab_strip_) {
    tab_strip_->AddTab(tab, kLoadingTitle);
    // The record is in the map by now, so a size of 2 means that this tab has joined a single
    // other one. RemoveTab lays the frame out again on the way back to one tab.
    if (tab != 0 && tabs_.size() == 2) Relayout();
  }
  // The cover goes up before the activation is sent, so a switch to this tab finds
  // start_picture_shown set in AttachPageWindow and keeps the page hidden.
  ShowStartPicture(tab);
  platform::SendMessage(handle(), kMsgActivateTab, active_tab_, tab);
  return 1;
}

// Returns 0 only when the failure panel already covers the tab; a start picture that is already up
// counts as success and is left as it is.
int VLWebAppWinIMP::ShowStartPicture(TabId tab, std::u16string_view picture_path) {
  FrameTabRecord& record = FindOrAddTab(tab);
  if (record.fail_page_shown) return 0;
  if (record.start_picture_shown) return 1;
  if (tab == 0) {
    // Stopping the timer first gives the start picture its full time again from this moment. Only
    // the first tab has this time limit.
    platform::KillTimer(handle(), kStartPictureTimer);
    platform::SetTimer(handle(), kStartPictureTimer, kStartPictureTime);
  }
  if (!no_start_picture_) {
    // Each picture is decoded once; a tab that shows the same one again only draws it.
    if (!picture_path.empty() && picture_path != start_picture_path_) {
      // The frame holds one start picture for all its tabs, so the latest request decides what is
      // drawn. The path is remembered for the comparison above.
      start_picture_.LoadFromFile(picture_path);
      start_picture_path_ = picture_path;
    } else if (picture_path.empty() && (cloudy_.empty() || !start_picture_path_.empty())) {
      // An empty start_picture_path_ stands for the default set. It is loaded the first time, when
      // cloudy_ is still empty, and again after a picture from a path has taken its place.
      start_picture_.LoadFromFile(GetResPath(u"startpic_default.png"));
      cloudy_.LoadFromFile(GetResPath(u"startpic_cloudy.png"));
      watermark_.LoadFromFile(GetResPath(u"startpic_watermark.png"));
      start_picture_path_.clear();
    }
    InvalidatePage();
  }
  // Runs even when no_start_picture_ is set: the page is still hidden and the loading animation
  // still shown, only without a picture behind it.
  ShowLoading(record, !picture_path.empty());
  if (tab_strip_) tab_strip_->SetTabLoading(tab, true);
  if (tab == active_tab_) InvalidatePage();
  return 1;
}

// Sets the flag that keeps the page hidden and starts the animations; returns false if the tab is
// already covered. RemoveLoading undoes this and destroys the controls, so own_picture is applied
// afresh the next time.
bool VLWebAppWinIMP::ShowLoading(FrameTabRecord& record, bool own_picture) {
  if (record.start_picture_shown) return false;
  record.start_picture_shown = true;
  ShowPageWindow(record, false);
  if (!record.page_loading) {
    record.page_loading =
        std::make_unique<LoadingCtrl>(handle(), kLoadingBox.width, kLoadingBox.height, own_picture);
  }
  LoadingCtrl& page = *record.page_loading;
  // With a visible bottom bar, a second control runs in the bar and the one over the page shrinks
  // to a bare animation frame.
  if (bottom_bar_ && !bottom_bar_->hidden()) {
    if (!record.bar_loading) {
      record.bar_loading = std::make_unique<LoadingCtrl>(handle(), kLoadingBox.width,
                                                         kLoadingBox.height, own_picture);
    }
    page.SetSize(kLoadingFrame.width, kLoadingFrame.height);
    LoadingCtrl& bar = *record.bar_loading;
    PlaceBarLoading(bar);
    bar.SetStyle(LoadingCtrl::kSmallFrames);
    bar.SetRunning(kBarLoadingTimer, true);
    platform::InvalidateRect(handle(), bottom_bar_rect_);
  } else if (!loading_text_.empty()) {
    // This branch leaves the control at the full kLoadingBox size from its constructor, since the
    // text needs room to the right of the animation.
    page.SetText(loading_text_.c_str(), LoadingCtrl::kTextRight);
  } else {
    page.SetSize(kLoadingFrame.width, kLoadingFrame.height);
  }
  page.SetFont(CreateDefaultUiFont());
  page.SetStyle(LoadingCtrl::kLargeFrames);
  page.SetRunning(kPageLoadingTimer, true);
  return true;
}

// At the bar's left end, and in a narrow window short enough to end before the bar's buttons.
void VLWebAppWinIMP::PlaceBarLoading(LoadingCtrl& bar) const {
  const int left = bottom_bar_rect_.left + kBarLoadingLeft;
  // With the bar's left edge at 0 and its buttons starting at 150, left is 9 and the width is 150
  // - 10 - 9 = 131. Buttons from 219 onwards allow the full 200, and too little room, or no bar,
  // gives a width of 0 instead of a negative one.
  const int room = bottom_bar_ ? bottom_bar_->buttons_left() - kBarLoadingGap - left : 0;
  bar.SetSize(std::clamp(room, 0, kBarLoadingBox.width), kBarLoadingBox.height);
  bar.SetPosition(left, bottom_bar_rect_.top);
}

void VLWebAppWinIMP::RemoveLoading(FrameTabRecord& record) {
  // Must be cleared before SwitchPage below, because AttachPageWindow reads it to decide whether
  // the page may be shown.
  record.start_picture_shown = false;
  if (record.page_loading) {
    if (UiServices* services = UiServices::Get()) services->OnLoadingRemoved();
    record.page_loading->SetRunning(kPageLoadingTimer, false);
  }
  if (record.bar_loading) {
    record.bar_loading->SetRunning(kBarLoadingTimer, false);
    platform::InvalidateRect(handle(), bottom_bar_rect_);
  }
  record.page_loading.reset();
  record.bar_loading.reset();
  // There is no previous tab to hide here. The call brings up the page, unless the failure panel
  // covers it, and a background tab waits for its own activation.
  if (record.id == active_tab_) SwitchPage(record, nullptr);
  if (tab_strip_) tab_strip_->SetTabLoading(record.id, false);
  InvalidatePage();
}

void VLWebAppWinIMP::HideStartPicture(TabId tab) {
  FrameTabRecord* record = FindTab(tab);
  if (!record) return;
  RemoveLoading(*record);
  if (bottom_bar_ && !bottom_bar_->hidden()) {
    // Showing the tip can end the frame's life. The local weak pointer can still be asked
    // afterwards, while members and the record must not be touched once it has expired.
    const std::weak_ptr<bool> alive = alive_;
    bottom_bar_->ShowShareTip();
    if (alive.expired()) return;
  }
  SetPageLoading(*record, false);
}

// The state is kept for each tab, but the refresh button is shared, so it changes only for the
// active tab; SwitchPage copies the state to the button when another tab comes forward.
void VLWebAppWinIMP::SetPageLoading(FrameTabRecord& record, bool loading) {
  record.page_is_loading = loading;
  if (record.id == active_tab_ && refresh_) refresh_->SetChecked(loading ? 1 : 0);
}

bool VLWebAppWinIMP::ShowFailPage(TabId tab, bool on) {
  FrameTabRecord& record = FindOrAddTab(tab);
  if (record.fail_page_shown == on) return on;
  // Set before HideStartPicture, whose path through RemoveLoading and AttachPageWindow would
  // otherwise show the page and give it the focus just before the panel covers it.
  record.fail_page_shown = on;
  if (on) {
    HideStartPicture(tab);
    ShowPageWindow(record, false);
    if (!fail_panel_) fail_panel_ = std::make_unique<FailCtrl>(handle());
    fail_panel_->Init(GetResPath(kFailIcon), kFailTitle, kFailHint, FailPanelRect());
  } else {
    // A background tab's page stays hidden; AttachPageWindow shows it when the tab is activated.
    ShowPageWindow(record, tab == active_tab_ && !record.start_picture_shown);
  }
  if (tab == active_tab_) platform::InvalidateWindow(handle());
  return on;
}

// The text goes to the animation in the bottom bar, so the result is false when the tab has none.
bool VLWebAppWinIMP::SetTabLoadingText(TabId tab, std::u16string_view text) {
  FrameTabRecord* record = FindTab(tab);
  if (!record || !record->bar_loading || text.empty()) return false;
  // A string view need not end in a null character, and SetText is given a bare pointer, so a
  // terminated copy is made.
  const std::u16string copy(text);
  record->bar_loading->SetText(copy.c_str(), LoadingCtrl::kTextRight);
  return true;
}

// Returns -1 when both tabs are the same or the next one is unknown, and 0 otherwise. If the next
// tab is already active, nothing is switched but the application is still told.
intptr_t VLWebAppWinIMP::ActivateTab(TabId previous, TabId next) {
  if (previous == next) return -1;
  FrameTabRecord* record = FindTab(next);
  if (!record) return -1;
  if (next != active_tab_) {
    if (tab_strip_) tab_strip_->SelectTab(next);
    active_tab_ = next;
    SwitchPage(*record, FindTab(previous));
    platform::InvalidateWindow(handle());
  }
  TellApp(kMsgActivateTab, previous, next);
  return 0;
}

// The navigation buttons belong to the frame, not to a tab, so they are reloaded from the record
// of the tab that comes forward.
void VLWebAppWinIMP::SwitchPage(FrameTabRecord& next, FrameTabRecord* previous) {
  if (previous && previous != &next) ShowPageWindow(*previous, false);
  if (forward_) forward_->SetState(next.forward_state);
  if (backward_) backward_->SetState(next.backward_state);
  if (refresh_) refresh_->SetChecked(next.page_is_loading ? 1 : 0);
  AttachPageWindow(next);
}

void VLWebAppWinIMP::AttachPageWindow(FrameTabRecord& record) {
  if (!platform::IsWindow(record.page)) return;
  if (platform::GetParent(record.page) != handle()) platform::SetParent(record.page, handle());
  // A covered page is moved too, so it already has the right place and size when its cover goes.
  platform::MoveWindow(record.page, page_rect_);
  const bool covered = record.start_picture_shown || record.fail_page_shown;
  ShowPageWindow(record, !covered);
  if (covered) return;
  WindowHandle focus = record.page;
  // Follows first children down to the innermost window, so that keyboard input goes there and not
  // to an outer container. A page without children takes the focus itself.
  while (platform::GetFirstChild(focus) != WindowHandle::kNone)
    focus = platform::GetFirstChild(focus);
  platform::SetFocus(focus);
}

// With tabs 0, 1 and 2 and tab 1 active, removing 1 chooses 2; with 2 active, removing 2 falls
// back to 1. Removing a background tab keeps the active one, and removing the only tab gives
// kNoTab.
VLWebAppWinIMP::TabId VLWebAppWinIMP::ChooseNextTab(TabId removed) const {
  const FrameTabRecord* record = FindTab(removed);
  if (!record) return kNoTab;
  if (removed != active_tab_) return active_tab_;
  return record->next != kNoTab ? record->next : record->previous;
}

intptr_t VLWebAppWinIMP::RemoveTab(TabId tab) {
  if (tab_strip_) tab_strip_->RemoveTab(tab);
  // The choice reads the links of the tab being removed, so it has to be made before the record is
  // erased.
  const TabId next = ChooseNextTab(tab);
  FrameTabRecord* record = FindTab(tab);
  if (!record) return 0;
  // Closes the gap in the chain: taking 1 out of 0, 1, 2 makes 2 the next of 0 and 0 the previous
  // of 2. At either end one of the neighbours is missing and is skipped.
  if (FrameTabRecord* before = FindTab(record->previous)) before->next = record->next;
  if (FrameTabRecord* after = FindTab(record->next)) after->previous = record->previous;
  if (tail_tab_ == tab) tail_tab_ = record->previous;

  if (FrameTabRecord* chosen = FindTab(next); chosen && next != active_tab_) {
    if (tab_strip_) tab_strip_->SelectTab(next);
    active_tab_ = next;
    // The old record must still exist here, since SwitchPage hides its page window.
    SwitchPage(*chosen, record);
  } else if (active_tab_ == tab) {
    active_tab_ = kNoTab;
  }
  // Destroys the record with its loading controls; the record pointer must not be used after this.
  // The page window itself is not destroyed here.
  tabs_.erase(tab);

  if (tabs_.size() == 1 && tab_strip_) {
    tab_strip_->SetHidden(true);
    Relayout();
    // The remaining page is moved to page_rect_ as it stands after the new layout.
    if (const FrameTabRecord* left = tabs_.begin()->second.get(); platform::IsWindow(left->page)) {
      platform::MoveWindow(left->page, page_rect_);
    }
  }
  platform::InvalidateWindow(handle());
  return 0;
}

void VLWebAppWinIMP::SetTabTitle(TabId tab, std::u16string title) {
  FrameTabRecord* record = FindTab(tab);
  if (title.empty() || !record) return;
  // Kept in the record even when there is no strip to show it. An empty title never replaces an
  // earlier one.
  record->title = title;
  TabButton* button = nullptr;
  if (tab_strip_ && tab_strip_->FindTab(tab, &button)) {
    button->text = record->title;
    button->SetToolTip(record->title);
    button->Invalidate();
  }
}

void VLWebAppWinIMP::OnPageLoaded(TabId tab) {
  FrameTabRecord* record = FindTab(tab);
  // The first tab's first page is ready only when its start picture goes, which the page may ask
  // for later than its document completes; a load that the user started ends with the document.
  if (!record || (tab == 0 && record->start_picture_shown)) return;
  SetPageLoading(*record, false);
}

void VLWebAppWinIMP::SetNavigationState(TabId tab, bool forward, bool enabled) {
  FrameTabRecord* record = FindTab(tab);
  VirtualButton* button = forward ? forward_.get() : backward_.get();
  if (!record || !button) return;
  // A tab in the background keeps its state for when it is shown: its page may move on meanwhile.
  int& state = forward ? record->forward_state : record->backward_state;
  const int wanted = enabled ? kStateNormal : kStateDisabled;
  if (state == wanted) return;
  state = wanted;
  if (tab == active_tab_) button->SetState(wanted);
}

}  // namespace velmo
