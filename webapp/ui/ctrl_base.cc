#include "webapp/ui/ctrl_base.h"

#include "platform/base/clock.h"
#include "platform/window/message_loop.h"
#include "platform/window/tooltip.h"
#include "platform/window/window.h"
#include "webapp/common/window_messages.h"

namespace velmo {
namespace {

constexpr uint32_t kTextCentered = platform::kTextCenter | platform::kTextVCenter |
                                   platform::kTextSingleLine | platform::kTextNoPrefix;
constexpr uint32_t kTextLeftAligned = kTextCentered & ~platform::kTextCenter;

bool IsState(int state) { return state >= 0 && state < kStateCount; }

}  // namespace

VLCtrlBase::VLCtrlBase(uint32_t id, WindowHandle parent) : parent_(parent), id_(id) {}

VLCtrlBase::~VLCtrlBase() { RemoveToolTip(); }

Point VLCtrlBase::GetMessagePoint(const Message& message) {
  const Point point = platform::UnpackPoint(message.lparam);
  const bool non_client = message.id == platform::kMsgNcMouseMove ||
                          message.id == platform::kMsgNcLButtonDown ||
                          message.id == platform::kMsgNcLButtonUp;
  if (!non_client) return point;
  // These carry a screen point; the controls live in client coordinates.
  const auto origin = platform::ClientToScreen(message.window, {0, 0});
  return origin ? Point{point.x - origin->x, point.y - origin->y} : point;
}

bool VLCtrlBase::ProcessWindowMessage(const Message& message, intptr_t& result) {
  switch (message.id) {
    case platform::kMsgMouseMove:
    case platform::kMsgNcMouseMove:
      OnMouseMove(GetMessagePoint(message));
      break;
    case platform::kMsgLButtonDown:
    case platform::kMsgLButtonDblClk:
    case platform::kMsgNcLButtonDown:
      OnLButtonDown(GetMessagePoint(message));
      break;
    case platform::kMsgLButtonUp:
    case platform::kMsgNcLButtonUp:
      OnLButtonUp(GetMessagePoint(message));
      break;
    case platform::kMsgMouseLeave:
      OnMouseLeave();
      break;
    default:
      break;
  }
  result = 0;
  return false;
}

void VLCtrlBase::OnMouseMove(Point point) {
  if (state_ == kStateDisabled) return;
  if (!rect_.Contains(point))
    SetState(kStateNormal);
  else if (state_ != kStatePressed)
    SetState(kStateHover);
}

void VLCtrlBase::OnLButtonDown(Point point) {
  if (state_ == kStateDisabled) return;
  if (!rect_.Contains(point))
    SetState(kStateNormal);
  else if (state_ != kStatePressed)
    SetState(kStatePressed);
}

void VLCtrlBase::OnLButtonUp(Point point) {
  if (state_ == kStateDisabled || !rect_.Contains(point)) return;
  SetState(kStateHover);
}

void VLCtrlBase::SetRect(const Rect& rect) {
  if (rect == rect_) return;
  Invalidate(rect_);
  rect_ = rect;
  Invalidate(rect_);
  if (!tooltip_.empty() && !hidden_) AddToolTip();
  width_ = rect.width();
  height_ = rect.height();
}

void VLCtrlBase::SetState(int state) {
  if (state == state_) return;
  const int old_state = state_;
  state_ = state;
  UpdateToolTipForState();
  Invalidate();
  OnStateChanged(state, old_state);
}

// A pressed control's tooltip goes, as the press may open a menu or a box over it, and comes back
// once the pointer has left; asking again also takes away a tooltip that a window no longer shows.
void VLCtrlBase::UpdateToolTipForState() {
  if (state_ == kStatePressed && !tooltip_suppressed_) {
    tooltip_suppressed_ = true;
    RemoveToolTip();
  } else if (state_ == kStateNormal || state_ == kStateDisabled) {
    tooltip_suppressed_ = false;
    if (!tooltip_.empty() && !hidden_) AddToolTip();
  }
}

bool VLCtrlBase::SetStateImage(int state, std::u16string_view path) {
  if (!IsState(state)) return false;
  if (path.empty()) {
    state_textures_[state].Release();
    return true;
  }
  return state_textures_[state].LoadFromFile(path);
}

bool VLCtrlBase::SetStateColor(int state, Argb color) {
  if (!IsState(state)) return false;
  state_textures_[state].Release();
  state_colors_[state] = color;
  return true;
}

void VLCtrlBase::SetToolTip(std::u16string_view text) {
  if (!tooltip_.empty()) RemoveToolTip();
  tooltip_ = text;
  if (!tooltip_.empty() && !hidden_) AddToolTip();
}

bool VLCtrlBase::SetParentWindow(WindowHandle parent) {
  if (parent == WindowHandle::kNone) return false;
  if (parent == parent_) return true;
  RemoveToolTip();
  parent_ = parent;
  if (!tooltip_.empty() && !hidden_) AddToolTip();
  return true;
}

bool VLCtrlBase::SetHidden(bool hidden) {
  if (hidden != hidden_) {
    hidden_ = hidden;
    if (hidden)
      RemoveToolTip();
    else if (!tooltip_.empty())
      AddToolTip();
    Invalidate();
  }
  platform::PostMessage(parent_, kMsgRelayout);
  return true;
}

void VLCtrlBase::Invalidate(const Rect& rect) const {
  if (platform::IsWindow(parent_) && !rect.IsEmpty()) platform::InvalidateRect(parent_, rect);
}

void VLCtrlBase::Paint(CCanvas* canvas) {
  if (hidden_ || !canvas || !canvas->GetDC()) return;
  canvas->FillSolidRect(state_colors_[state_], rect_);
  Draw(canvas->GetDC(), canvas);
}

void VLCtrlBase::AddToolTip() const {
  if (tooltip_suppressed_) return;
  if (platform::IsWindow(parent_)) platform::AddToolTip(parent_, this, rect_, tooltip_);
}

void VLCtrlBase::RemoveToolTip() const {
  if (platform::IsWindow(parent_)) platform::RemoveToolTip(parent_, this);
}

void VitualWindow::SetTextColor(TextColor color, int state) {
  if (IsState(state)) text_colors[state] = color;
}

VirtualButton::VirtualButton(uint32_t id, WindowHandle parent, WindowHandle notify)
    : VitualWindow(id, parent), notify_(notify == WindowHandle::kNone ? parent : notify) {}

bool VirtualButton::ProcessWindowMessage(const Message& message, intptr_t& result) {
  // The base's map hands the leave to OnMouseLeave, which this class overrides.
  return VLCtrlBase::ProcessWindowMessage(message, result);
}

void VirtualButton::OnMouseLeave() {
  if (state() == kStateHover || state() == kStatePressed) SetState(kStateNormal);
}

bool VirtualButton::OnStateChanged(int new_state, int old_state) {
  if (old_state != kStatePressed || new_state != kStateHover) return true;
  const uint32_t now = platform::GetTickCount();
  const uint32_t elapsed = now - last_click_;
  last_click_ = now;
  if (elapsed <= kClickInterval) return true;

  if (toggle_) {
    checked_ = !checked_;
    VLCtrlBase::SetToolTip(tooltips_[checked_]);
  }
  last_click_ = platform::GetTickCount();
  if (listener_) {
    listener_->OnButtonNotify(parent(), kMsgCommand, id(), listener_parameter_);
  } else {
    platform::PostMessage(notify_, kMsgCommand, id(), checked_);
  }
  return true;
}

bool VirtualButton::SetIcon(std::u16string_view path, int state, int checked) {
  if (!IsState(state) || checked < 0 || checked > 1) return false;
  CTexture& icon = icons_[state + kStateCount * checked];
  if (path.empty()) {
    icon.Release();
    return true;
  }
  return icon.LoadFromFile(path);
}

bool VirtualButton::SetToolTipText(std::u16string_view text, int checked) {
  if (checked < 0 || checked > 1) return false;
  tooltips_[checked] = text;
  if (checked == checked_) VLCtrlBase::SetToolTip(text);
  return true;
}

bool VirtualButton::SetChecked(int checked) {
  if (!toggle_ || checked < 0 || checked > 1) return false;
  if (checked == checked_) return true;
  checked_ = checked;
  VLCtrlBase::SetToolTip(tooltips_[checked_]);
  Invalidate();
  return true;
}

void VirtualButton::SetListener(VirtualButtonListener* listener, uint32_t parameter) {
  listener_ = listener;
  listener_parameter_ = parameter;
}

void VirtualButton::StartTiming() {
  timing_start_ = platform::GetTickCount();
  timing_ = true;
}

bool VirtualButton::GetElapsedSeconds(uint16_t& seconds) {
  if (!timing_) return false;
  seconds = static_cast<uint16_t>((platform::GetTickCount() - timing_start_) / 1000);
  timing_ = false;
  return true;
}

const CTexture& VirtualButton::IconFor(int state) const {
  const CTexture& icon = icons_[state + kStateCount * checked_];
  return icon.empty() ? icons_[kStateNormal] : icon;
}

void VirtualButton::Draw(DeviceContext dc, CCanvas* canvas) {
  const CTexture& own = state_texture(state());
  const CTexture& background = own.empty() ? state_texture(kStateNormal) : own;
  const CTexture& icon = IconFor(state());
  const Rect& bounds = rect();

  Rect icon_rect;
  if (!icon.empty()) {
    const Size size = icon.GetSize();
    icon_rect = Rect::At(bounds.origin(), size).Intersect(bounds);
    const int top = (height() - icon_rect.height()) / 2 + bounds.top;
    icon_rect = icon_rect.Offset(icon_x_offset, top - icon_rect.top);
  }
  if (!background.empty()) {
    const int w = width(), h = height();
    platform::SetTextureMode(background.handle(),
                             {platform::ModeKind::kNineGrid, {w / 2, h / 2, w - w / 2, h - h / 2}});
    canvas->DrawTexture(background, bounds);
  }
  if (!icon.empty()) canvas->DrawTexture(icon, icon_rect);

  if (text.empty()) return;
  Rect text_rect = bounds;
  text_rect.left = (icon.empty() ? bounds.left : icon_rect.right) + text_x_offset;
  const bool centred = icon.empty() && text_x_offset == -1;
  if (centred) text_rect.left = bounds.left;
  platform::DrawText(dc, text, text_rect, font ? &*font : nullptr, text_colors[state()],
                     centred ? kTextCentered : kTextLeftAligned);
}

}  // namespace velmo
