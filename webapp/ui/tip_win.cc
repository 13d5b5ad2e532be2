/*
 * Runs a small layered pop-up from its creation to its end. Handling the create message loads the
 * background, places the close button and starts the life timer. From then on the close button is
 * offered each message first, and what it declines goes to the window's own switch. A click, the
 * close button and the timer all end in Notify, which posts the outcome to the notify window.
 */
#include "webapp/ui/tip_win.h"

#include "platform/base/clock.h"
#include "platform/window/message_loop.h"
#include "webapp/common/folders.h"
#include "webapp/common/window_messages.h"

namespace velmo {
namespace {

constexpr int kCloseButtonSize = 16;
constexpr int kCloseButtonMargin = 2;
constexpr uint32_t kClickInterval = 200;

}  // namespace

TipWin::TipWin(uint32_t tip_id) : tip_id_(tip_id) {}

TipWin::~TipWin() { close_button_.reset(); }

WindowHandle TipWin::Create(WindowHandle owner, const Rect& screen_rect) {
  const WindowHandle window = CreateWindow({.kind = platform::WindowKind::kPopup,
                                            .parent = owner,
                                            .rect = screen_rect,
                                            .class_name = "VLTIPWIN",
                                            .visible = true,
                                            .resizable = false,
                                            .maximizable = false,
                                            .layered = true});
  if (window != WindowHandle::kNone) platform::InvalidateWindow(window);
  return window;
}

void TipWin::OnCreate() {
  const Rect client = platform::GetClientRect(handle());
  // A client area without width or height still gets a canvas of one pixel.
  canvas_.CreateForWindow(handle(), std::max(client.width(), 1), std::max(client.height(), 1));
  background_.LoadFromFile(GetResPath(u"sharetip\\background.png"));
  if (!close_button_) {
    close_button_ = std::make_unique<VirtualButton>(kCloseButtonId, handle(), handle());
    // Placed from the fixed kSize, not from the client area: right is 196 - 2 = 194, so the button
    // covers 178 to 194 across and 2 to 18 down.
    const int right = kSize.width - kCloseButtonMargin;
    close_button_->SetRect({right - kCloseButtonSize, kCloseButtonMargin, right,
                            kCloseButtonMargin + kCloseButtonSize});
    close_button_->SetStateImage(kStateNormal, GetResPath(u"sharetip\\closebtn_mousenormal.png"));
    close_button_->SetStateImage(kStateHover, GetResPath(u"sharetip\\closebtn_mouseover.png"));
    close_button_->SetStateImage(kStatePressed, GetResPath(u"sharetip\\closebtn_mousedown.png"));
  }
  // The life time is read only here, so set_life_time has to come before Create. With kForever no
  // timer runs.
  if (life_time_ != kForever) platform::SetTimer(handle(), kLifeTimer, life_time_);
}

void TipWin::OnPaint(const platform::PaintRequest& request) {
  canvas_.CreateForWindow(handle(), kSize.width, kSize.height);
  canvas_.DrawTexture(background_, Rect::At({}, kSize));
  if (close_button_) close_button_->Paint(&canvas_);
  canvas_.TransferTo(request.dc, request.rect);
}

void TipWin::Notify(TipEnd end) const {
  // Posted, so the receiver acts on it after the tip's own handler has returned.
  if (notify_ != WindowHandle::kNone) platform::PostMessage(notify_, kMsgTipEnded, tip_id_, end);
}

void TipWin::OnLButtonUp(Point point) {
  if (!button_down_) return;
  // The close button reports its clicks as kMsgCommand, so a release over it does not count as a
  // click on the tip.
  if (close_button_ && close_button_->rect().Contains(point)) return;
  button_down_ = false;
  const uint32_t now = platform::GetTickCount();
  // The unsigned difference holds when the tick counter wraps: from 0xFFFFFFF0 to 0x100 is 272,
  // which is over 200. A click that is dropped leaves last_click_ alone, so the interval runs from
  // the last one reported.
  if (now - last_click_ <= kClickInterval) return;
  last_click_ = now;
  Notify(kTipClicked);
}

std::optional<intptr_t> TipWin::ProcessWindowMessage(const Message& message) {
  intptr_t result = 0;
  if (close_button_ && close_button_->ProcessWindowMessage(message, result)) return result;
  switch (message.id) {
    case platform::kMsgCreate:
      OnCreate();
      return 0;
    case platform::kMsgPaint:
      OnPaint(*reinterpret_cast<const platform::PaintRequest*>(message.lparam));
      return 0;
    case platform::kMsgMouseLeave:
      button_down_ = false;
      return 0;
    case platform::kMsgLButtonDown:
    case platform::kMsgLButtonDblClk:
      button_down_ = true;
      return 0;
    case platform::kMsgLButtonUp:
      OnLButtonUp(platform::UnpackPoint(message.lparam));
      return 0;
    case kMsgCommand:
      if (message.wparam != kCloseButtonId) return std::nullopt;
      platform::PostMessage(handle(), platform::kMsgSysCommand, platform::kSysClose);
      Notify(kTipClosed);
      return 0;
    case platform::kMsgTimer:
      if (message.wparam != kLifeTimer) return std::nullopt;
      // Stopped before the tip is reported, so that one showing times out once. The window is only
      // hidden here, not destroyed.
      platform::KillTimer(handle(), kLifeTimer);
      platform::ShowWindow(handle(), false);
      Notify(kTipTimedOut);
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace velmo
