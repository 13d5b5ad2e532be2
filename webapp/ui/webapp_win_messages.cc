// The frame's message map: its commands with their statistics codes, the close confirmation, full
// screen, the requests of the page's window module, and what it tells its app window.

#include <algorithm>

#include "platform/base/delete_soon.h"
#include "platform/base/key_value_storage.h"
#include "platform/window/message_loop.h"
#include "platform/window/screen.h"
#include "webapp/common/folders.h"
#include "webapp/common/report_codes.h"
#include "webapp/common/text_helpers.h"
#include "webapp/ui/bottom_frame_ctrl.h"
#include "webapp/ui/fail_ctrl.h"
#include "webapp/ui/frame_tab_record.h"
#include "webapp/ui/message_box.h"
#include "webapp/ui/tab_ctrl.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/ui/webapp_window_manager.h"

namespace velmo {
namespace {

// Stored per account in the file SettingsPath names. A stored 0 makes ConfirmExit close the frame
// without asking; any other value brings up the question.
constexpr char kNotifyCloseKey[] = "IsNotifyClose";
// A tick with this id ends the white blink that Retry starts. The kMsgTimer case handles it
// itself, so the observer does not hear of it.
constexpr uintptr_t kBlinkTimer = 1002;
constexpr uint32_t kBlinkTime = 100;
constexpr std::u16string_view kOfflineTitle = u"提示";

struct CommandCode {
  uint32_t id;
  report::Code code;
};

// OnCommand looks an id up here and reports its code before the command runs. An id without a row,
// such as kIdShare or kIdRetry, still runs but reports nothing.
constexpr CommandCode kCommandCodes[] = {
    {kIdMinimize, report::kMinimize},     {kIdMaximize, report::kMaximize},
    {kIdClose, report::kClose},           {kIdRate, report::kRate},
    {kIdFeedback, report::kFeedback},     {kIdReportItem, report::kReportApp},
    {kIdFullScreen, report::kFullScreen}, {kIdForward, report::kForward},
    {kIdBackward, report::kBackward},     {kIdRefresh, report::kRefresh},
};

// What a page may ask for is kept within what a window and its canvas can be.
int ClampSize(uintptr_t value, int smallest) {
  // The value goes back to signed before it is clamped. A page's -5 arrives as a huge unsigned
  // number; read as -5 again it becomes the smallest size, where an unsigned clamp would give the
  // largest.
  const auto signed_value = static_cast<intptr_t>(value);
  return static_cast<int>(std::clamp<intptr_t>(signed_value, smallest, platform::kMaxSurfaceSide));
}

// Unlike a size, a position may be negative, because a window can lie partly beyond the left or
// top edge of the screen.
int ClampPosition(intptr_t value) {
  return static_cast<int>(
      std::clamp<intptr_t>(value, -platform::kMaxSurfaceSide, platform::kMaxSurfaceSide));
}

// Keeps the low 32 bits, so kNoTab survives the trip through a wider parameter: both 0xFFFFFFFF
// and a sign-extended -1 come back as kNoTab.
VLWebAppWinIMP::TabId TabOf(uintptr_t value) { return static_cast<VLWebAppWinIMP::TabId>(value); }

}  // namespace

// Without an observer this returns 0 and leaves *handled as it was, so a caller that reads the
// flag must set it first. The observer may destroy the frame during the call; a caller that goes
// on to use members has to check alive_ afterwards.
intptr_t VLWebAppWinIMP::TellApp(MessageId id, uintptr_t wparam, intptr_t lparam, std::any payload,
                                 bool* handled) {
  if (!observer_) return 0;
  bool answered = false;
  const intptr_t result = observer_->OnAppMessage({.window = handle(),
                                                   .id = id,
                                                   .wparam = wparam,
                                                   .lparam = lparam,
                                                   .payload = std::move(payload)},
                                                  answered);
  if (handled) *handled = answered;
  return result;
}

// The same contract as TellApp, but through OnFrameMessage and without a payload. Callers use the
// flag to tell an answer of 0 from no answer.
intptr_t VLWebAppWinIMP::TellFrame(MessageId id, uintptr_t wparam, intptr_t lparam, bool* handled) {
  if (!observer_) return 0;
  bool answered = false;
  const intptr_t result = observer_->OnFrameMessage(
      {.window = handle(), .id = id, .wparam = wparam, .lparam = lparam}, answered);
  if (handled) *handled = answered;
  return result;
}

// The payload holds a std::u16string_view, not a string, so the receiver must any_cast to exactly
// that type, and the text behind the code must outlive the call.
void VLWebAppWinIMP::ReportCode(std::u16string_view code) { TellApp(kMsgReportCode, 0, 0, code); }

// Offers the message in a fixed order: loading animation timers, buttons, the frame's own cases,
// tab strip, bottom bar, base class. The first to answer ends it. The weak pointer to alive_
// expires with the frame, which shows after a handler returns whether members may still be
// touched.
std::optional<intptr_t> VLWebAppWinIMP::ProcessWindowMessage(const Message& message) {
  const std::weak_ptr<bool> alive = alive_;
  if (message.id == platform::kMsgTimer && LoadingCtrl::DispatchTimer(handle(), message.wparam)) {
    return 0;
  }
  intptr_t result = 0;
  for (VirtualButton* button : {forward_.get(), backward_.get(), refresh_.get(), feedback_.get()}) {
    // In full screen the navigation buttons are lent to the title strip and have it as their
    // parent. The parent check keeps them from also reacting to the frame's messages, whose
    // coordinates belong to another window.
    if (button && button->parent() == handle() && button->ProcessWindowMessage(message, result)) {
      return result;
    }
  }
  // A frame that died in its handler gives no answer, so 0 is returned in its place and the tab
  // strip, bottom bar and base class are not reached through freed members.
  if (auto answer = HandleFrameMessage(message); answer || alive.expired())
    return answer.value_or(0);
  if (tab_strip_ && tab_strip_->ProcessWindowMessage(message, result)) return result;
  if (bottom_bar_ && bottom_bar_->ProcessWindowMessage(message, result)) return result;
  if (alive.expired()) return 0;
  // HandleFrameMessage has already called OnSize for this message, so the base class must not get
  // it a second time.
  if (message.id == platform::kMsgSize) return std::nullopt;
  return CVLStandardWin::ProcessWindowMessage(message);
}

// A returned value ends the message. std::nullopt sends it on to the tab strip, the bottom bar and
// the base class, even when a case has already done some work for it.
std::optional<intptr_t> VLWebAppWinIMP::HandleFrameMessage(const Message& message) {
  const std::weak_ptr<bool> alive = alive_;
  const FrameTabRecord* active = FindTab(active_tab_);
  switch (message.id) {
    case platform::kMsgCreate:
      separator_.LoadFromFile(GetResPath(u"Separate_line.png"));
      return OnCreate();
    case platform::kMsgDestroy:
      // However the window goes, it is no longer found by its handle.
      WebappWindowManager::Instance().Unregister(handle());
      return std::nullopt;
    case platform::kMsgSize: {
      OnSize(message);
      // A minimized window has no useful client area, so the controls keep their last layout. The
      // observer is still told, with the kind of sizing in wparam and the client size packed into
      // lparam.
      if (message.wparam != platform::kSizeMinimized) Relayout();
      const Size size = client_rect().size();
      TellFrame(platform::kMsgSize, message.wparam, platform::PackPoint(size.width, size.height));
      if (alive.expired()) return 0;
      // With a start picture or failure panel up, the frame itself paints the page area, so its
      // animations are placed anew and the whole window is repainted. Otherwise the bottom bar is
      // enough.
      if (active && (active->start_picture_shown || active->fail_page_shown)) {
        if (active->page_loading) active->page_loading->Layout();
        if (active->bar_loading) {
          PlaceBarLoading(*active->bar_loading);
          active->bar_loading->Layout();
        }
        platform::InvalidateWindow(handle());
      } else {
        platform::InvalidateRect(handle(), bottom_bar_rect_);
      }
      return std::nullopt;
    }
    case platform::kMsgSysCommand:
      TellApp(platform::kMsgSysCommand, message.wparam);
      return std::nullopt;
    case kMsgCommand:
      if (OnCommand(static_cast<uint32_t>(message.wparam), message.lparam)) return 0;
      return std::nullopt;
    case platform::kMsgClose:
      if (OnClose()) return 0;
      return std::nullopt;
    case platform::kMsgMouseMove:
      if (active && active->fail_page_shown && fail_panel_) {
        fail_panel_->OnMouseMove(platform::UnpackPoint(message.lparam));
      }
      return std::nullopt;
    case platform::kMsgLButtonDown:
    // The second press of a quick pair arrives as a double click instead of a button-down.
    // Treating both alike lets the failure panel see each press.
    case platform::kMsgLButtonDblClk:
      if (active && active->fail_page_shown && fail_panel_) {
        fail_panel_->OnLButtonDown(platform::UnpackPoint(message.lparam));
      }
      return std::nullopt;
    case platform::kMsgLButtonUp:
      if (active && active->fail_page_shown && fail_panel_) {
        fail_panel_->OnLButtonUp(platform::UnpackPoint(message.lparam));
      }
      return std::nullopt;
    case platform::kMsgActivateApp: {
      bool handled = false;
      const intptr_t answer = TellFrame(message.id, message.wparam, message.lparam, &handled);
      if (handled) return answer;
      return std::nullopt;
    }
    case platform::kMsgTimer:
      // While the window is disabled, for instance under a modal box, the timer is left running
      // and the picture stays. A later tick hides it once the window is enabled again. This timer
      // serves tab 0 alone.
      if (message.wparam == kStartPictureTimer && platform::IsWindowEnabled(handle())) {
        KillTimer(kStartPictureTimer);
        HideStartPicture(0);
      } else if (message.wparam == kBlinkTimer) {
        KillTimer(kBlinkTimer);
        blinking_ = false;
        InvalidatePage();
      } else {
        TellApp(platform::kMsgTimer, message.wparam);
      }
      return 0;
    case platform::kMsgEnable:
      // The full-screen strip is a window of its own, so it has to follow the frame's enabled
      // state explicitly. Otherwise its buttons would still work while a modal box holds the
      // frame.
      if (platform::IsWindow(title_strip_.handle())) {
        platform::EnableWindow(title_strip_.handle(), message.wparam != 0);
      }
      return std::nullopt;
    case kMsgTabSelected: {
      TabButton* button = nullptr;
      if (!tab_strip_ || !tab_strip_->FindTab(TabOf(message.wparam), &button)) return std::nullopt;
      // A press on the tab's close button must not activate the tab. Activation is posted, so it
      // runs after the strip has finished with the click; wparam is the tab being left, lparam the
      // one to show.
      if (button->state() == kStatePressed && !button->IsCloseButtonPressed()) {
        platform::PostMessage(handle(), kMsgActivateTab, active_tab_, button->id());
      }
      return std::nullopt;
    }
    case kMsgExitAnswer:
      OnExitAnswer(message.wparam == 1, message.lparam != 0);
      return 0;
    case kMsgPaymentState: {
      bool handled = true;
      return TellFrame(message.id, message.wparam, message.lparam, &handled);
    }
    case kMsgOpenPayment:
      TellApp(message.id, message.wparam, message.lparam, message.payload);
      return 0;
    case kMsgOnlineState:
      online_ = message.wparam != 0;
      return 0;
    case kMsgEnterFullScreen:
      return EnterFullScreen();
    case kMsgLeaveFullScreen:
      return LeaveFullScreen();
    case kMsgAddTab:
      return AddTab(TabOf(message.wparam), static_cast<WindowHandle>(message.lparam));
    case kMsgActivateTab:
      return ActivateTab(TabOf(message.wparam), TabOf(message.lparam));
    case kMsgRemoveTab:
      return RemoveTab(TabOf(message.wparam));
    case kMsgRelayout:
      Relayout();
      platform::InvalidateWindow(handle());
      return 0;
    case kMsgTabTitle:
      if (const auto* title = std::any_cast<std::u16string>(&message.payload)) {
        SetTabTitle(TabOf(message.wparam), *title);
      }
      return 0;
    case kMsgPageLoaded:
      OnPageLoaded(TabOf(message.wparam));
      return 0;
    case kMsgForwardState:
    case kMsgBackState:
      // Only the low 16 bits of lparam carry the state: 1 enables the button, while 0 or 0x10000
      // disables it.
      SetNavigationState(TabOf(message.wparam), message.id == kMsgForwardState,
                         (message.lparam & 0xFFFF) > 0);
      return 0;
    case kMsgTabCloseRequest:
      ReportCode(report::kTabClosed);
      if (alive.expired()) return 0;
      // The successor is chosen while the closing tab is still in place, and travels in lparam.
      // Nothing is removed here; the observer decides what follows.
      TellApp(kMsgCloseTab, message.wparam, ChooseNextTab(TabOf(message.wparam)));
      return 0;
    case kMsgCloseTab:
      // Takes away only the button in the strip. The tab's record is dropped by RemoveTab, in the
      // kMsgRemoveTab case.
      if (tab_strip_) tab_strip_->RemoveTab(TabOf(message.wparam));
      TellApp(kMsgRemoveTab, message.wparam);
      return 0;
    case kMsgOpenTokenTab:
      return 0;
    default:
      return HandleScriptMessage(message);
  }
}

std::optional<intptr_t> VLWebAppWinIMP::HandleScriptMessage(const Message& message) {
  switch (message.id) {
    case kMsgScriptClose:
      Close();
      return 1;
    case kMsgScriptFullScreen:
      RequestFullScreen();
      return 0;
    case kMsgScriptMaximize:
      PostMaximize();
      return 0;
    case kMsgScriptFlash:
      Flash();
      return 0;
    case kMsgScriptRestore:
      if (full_screen())
        platform::PostMessage(handle(), kMsgLeaveFullScreen);
      else
        platform::PostMessage(handle(), platform::kMsgSysCommand, platform::kSysRestore, 1);
      return 0;
    case kMsgScriptPageSize:
      // Both sides are kept at 1 or more, so a page cannot ask for an empty area. The window size
      // in kMsgScriptResize has the larger minimum of kMinTrackSize.
      SetPageSize(ClampSize(message.wparam, 1), ClampSize(message.lparam, 1));
      return 0;
    case kMsgBringToFront:
      BringToFront();
      return 1;
    case kMsgScriptMove: {
      const Rect window = platform::GetWindowRect(handle());
      const Point origin{ClampPosition(static_cast<intptr_t>(message.wparam)),
                         ClampPosition(message.lparam)};
      platform::MoveWindow(handle(), Rect::At(origin, window.size()));
      return 0;
    }
    case kMsgScriptResize:
      ResizeWindow(ClampSize(message.wparam, kMinTrackSize.width),
                   ClampSize(message.lparam, kMinTrackSize.height));
      return 0;
    case kMsgScriptTitle:
      // This title comes as UTF-8 in a std::string, whereas kMsgTabTitle carries a std::u16string.
      // A payload of another type changes nothing but is still answered.
      if (const auto* title = std::any_cast<std::string>(&message.payload)) {
        SetTitle(Utf8ToWide(*title));
      }
      return 0;
    case kMsgScriptReload:
      // The page's reload command reloads the current tab as F5 does.
      if (active_tab_ != kNoTab) TellApp(kMsgRetry, active_tab_);
      return 1;
    case kMsgScriptMinimize:
      Minimize();
      return 0;
    case kMsgRemoveLoading:
      HideStartPicture(active_tab_);
      return 1;
    default:
      return std::nullopt;
  }
}

// Returns true when the command is finished with; false lets kMsgCommand go on to the later
// handlers. An offline share or rate is refused first, so neither its code nor kMsgCommand reaches
// the observer.
bool VLWebAppWinIMP::OnCommand(uint32_t id, intptr_t value) {
  const std::weak_ptr<bool> alive = alive_;
  if (!online_ && (id == kIdShare || id == kIdRate)) {
    TellApp(kMsgOfflineAction, 0, 0, kOfflineTitle);
    return true;
  }
  if (const auto* code = std::ranges::find(kCommandCodes, id, &CommandCode::id);
      code != std::end(kCommandCodes)) {
    ReportCode(code->code);
    if (alive.expired()) return true;
  }
  bool handled = true;
  switch (id) {
    case kIdFeedback:
      TellApp(kMsgFeedback);
      break;
    case kIdShare:
      TellApp(kMsgShare);
      break;
    case kIdBackward:
      TellApp(kMsgGoBack, active_tab_);
      break;
    case kIdForward:
      TellApp(kMsgGoForward, active_tab_);
      break;
    case kIdRefresh:
      ToggleRefresh();
      break;
    case kIdClose:
      // With two or more tabs ConfirmExit takes the command over. With one tab or none it is not
      // called, handled is false and the close goes on without a question.
      handled = tabs_.size() >= 2 && ConfirmExit();
      break;
    case kIdRetry:
      Retry();
      break;
    case kIdTopmost:
      platform::SetTopmost(handle(), value == 1);
      break;
    default:
      handled = false;
      break;
  }
  // Some commands run a modal loop or call the observer, and the frame may be gone by now. If it
  // lives, the observer hears of the command after the frame has acted, even when the frame did
  // not handle it.
  if (alive.expired()) return true;
  TellApp(kMsgCommand, id);
  return handled;
}

std::u16string VLWebAppWinIMP::SettingsPath() const {
  const uint32_t account = run_info_ && run_info_->appInfo ? run_info_->appInfo->userNumber : 0;
  return GetAccountDataFolder(account) + u"webapp.dat";
}

uint32_t VLWebAppWinIMP::ReadNotifyClose() const {
  // Starts at 1, so the user is asked when the storage cannot be opened.
  uint32_t notify = 1;
  if (const auto storage = platform::OpenKeyValueStorage(WideToUtf8(SettingsPath()))) {
    platform::GetDword(*storage, kNotifyCloseKey, notify);
  }
  return notify;
}

bool VLWebAppWinIMP::ConfirmExit() {
  if (ReadNotifyClose() == 0) {
    Close();
    return true;
  }
  // A second close command while the question is open is swallowed, so boxes do not stack up.
  if (confirm_box_ && confirm_box_->in_modal_loop()) return true;
  if (confirm_box_) platform::DeleteSoon(std::move(confirm_box_));
  confirm_box_ = std::make_shared<VLAppMessageBox>();
  // The box outlives its own loop whatever happens to the frame meanwhile.
  const std::shared_ptr<VLAppMessageBox> box = confirm_box_;
  // The answer does not come from this call but as kMsgExitAnswer, handled in OnExitAnswer. The
  // frame may have been destroyed when the loop ends, so no member is used after it.
  box->DoModal(handle(), u"应用退出", u"确定要退出应用并关闭所有标签页吗?");
  return true;
}

void VLWebAppWinIMP::OnExitAnswer(bool ok, bool keep_asking) {
  // The choice is kept where the file can be written; OK closes the frame either way.
  if (const auto storage = platform::OpenKeyValueStorage(WideToUtf8(SettingsPath()))) {
    platform::SetDword(*storage, kNotifyCloseKey, keep_asking ? 1 : 0);
    if (!keep_asking) ReportCode(report::kCloseNeverAsk);
  }
  if (confirm_box_) platform::DeleteSoon(std::move(confirm_box_));
  if (!ok) return;
  Close();
  ReportCode(report::kCloseConfirmed);
}

void VLWebAppWinIMP::ToggleRefresh() {
  if (!refresh_) return;
  // The click has turned the button already: to its stop face when it asks for a refresh.
  const bool stop_face = refresh_->checked() == 1;
  FrameTabRecord* active = FindTab(active_tab_);
  // The tab's loading state is set before the request goes out, because Retry may correct it:
  // offline, it turns the state back to false.
  if (active) SetPageLoading(*active, stop_face);
  if (stop_face)
    Retry();
  else
    TellApp(kMsgStop, active_tab_);
}

void VLWebAppWinIMP::Retry() {
  const std::weak_ptr<bool> alive = alive_;
  if (!online_) {
    // Paints the page white for a moment, as a sign that nothing can be loaded; nothing loads, so
    // there is nothing to stop either.
    if (FrameTabRecord* active = FindTab(active_tab_)) SetPageLoading(*active, false);
    blinking_ = true;
    InvalidatePage();
    SetTimer(kBlinkTimer, kBlinkTime);
    return;
  }
  // kMsgRefresh reloads a page that is there. When the failure panel was showing, it is taken away
  // and kMsgRetry is sent instead.
  MessageId request = kMsgRefresh;
  if (IsFailPageShown(active_tab_)) {
    ShowFailPage(active_tab_, false);
    request = kMsgRetry;
  }
  HideStartPicture(active_tab_);
  if (alive.expired()) return;
  // Taking the start picture away ends its load, but the one asked for now begins: it can be
  // stopped until its page has loaded.
  if (FrameTabRecord* active = FindTab(active_tab_)) SetPageLoading(*active, true);
  TellApp(request, active_tab_);
}

bool VLWebAppWinIMP::OnClose() {
  const std::weak_ptr<bool> alive = alive_;
  // Copied now because the observer may destroy the frame while it handles the close, and the
  // window has to be unregistered by its handle even then.
  const WindowHandle window = handle();
  if (topmost_button_shown() && topmost_button()) {
    uint16_t ignored = 0;
    topmost_button()->GetElapsedSeconds(ignored);
  }
  bool handled = false;
  TellFrame(platform::kMsgClose, 0, 0, &handled);
  WebappWindowManager::Instance().Unregister(window);
  if (alive.expired()) return true;
  return observer_ && handled;
}

intptr_t VLWebAppWinIMP::EnterFullScreen() {
  if (full_screen()) return 1;
  // The windowed position must be saved before the window grows.
  SetSavedRect(platform::GetWindowRect(handle()));
  const Rect client = client_rect();
  const bool strip = tab_strip_ && !tab_strip_->hidden();
  // Everything but the page, and the tab strip above it, lies beyond the screen's edges.
  const Margins hidden{page_rect_.left, page_rect_.top - (strip ? kTabStripHeight : 0),
                       client.right - page_rect_.right, client.bottom - page_rect_.bottom};
  set_full_screen(true);
  platform::EnterFullScreen(handle(), hidden);
  ShowFullScreenTitle();
  TellFrame(kMsgEnterFullScreen);
  return 1;
}

void VLWebAppWinIMP::ShowFullScreenTitle() {
  if (!platform::IsWindow(title_strip_.handle())) {
    const Rect screen = platform::GetScreenRect(handle());
    // A topmost button that a narrow window had no room for has room on the strip.
    if (topmost_button_shown() && topmost_button()) topmost_button()->SetHidden(false);
    // The buttons are lent, not given: the frame still owns them, and LeaveFullScreen has to take
    // them back. Those the frame does not have are passed as null.
    BorrowedButtons buttons{.topmost = topmost_button_shown() ? topmost_button() : nullptr,
                            .forward = forward_.get(),
                            .backward = backward_.get(),
                            .refresh = refresh_.get()};
    title_strip_.Create(
        handle(),
        {screen.left, screen.top, screen.right, screen.top + FullScreenTitileWin::kCollapsedHeight},
        buttons);
  }
  title_strip_.SetIcon(small_icon_path());
  title_strip_.SetTitle(title());
  title_strip_.Show(true);
}

intptr_t VLWebAppWinIMP::LeaveFullScreen() {
  if (!full_screen()) return 1;
  set_full_screen(false);
  title_strip_.Destroy();
  if (topmost_button_shown() && topmost_button()) topmost_button()->SetParentWindow(handle());
  const std::pair<VirtualButton*, Rect> navigation[] = {{forward_.get(), forward_rect_},
                                                        {backward_.get(), backward_rect_},
                                                        {refresh_.get(), refresh_rect_}};
  // Each button gets back the frame as parent and its place in the frame. Without the parent,
  // ProcessWindowMessage would go on skipping it.
  for (const auto& [button, rect] : navigation) {
    if (!button) continue;
    button->SetParentWindow(handle());
    button->SetRect(rect);
  }
  platform::LeaveFullScreen(handle());
  // The layout is redone only after the window has left full screen, because it depends on the
  // client size.
  Relayout();
  platform::InvalidateWindow(handle());
  return 1;
}

}  // namespace velmo
