#include "webapp/ui/tab_ctrl.h"

#include <algorithm>

#include "platform/window/message_loop.h"
#include "webapp/common/folders.h"
#include "webapp/common/window_messages.h"
#include "webapp/ui/ui_helpers.h"

namespace velmo {
namespace {

constexpr Argb kSelectedTabColor = MakeArgb(255, 248, 248, 248);
constexpr Argb kBaseLineColor = MakeArgb(255, 200, 200, 200);
constexpr TextColor kTitleColor = 0x333333;
constexpr uint32_t kTitleFormat = platform::kTextCenter | platform::kTextVCenter |
                                  platform::kTextSingleLine | platform::kTextNoPrefix |
                                  platform::kTextEndEllipsis;

}  // namespace

TabButton::TabButton(uint32_t tab_id, WindowHandle parent, WindowHandle notify)
    : VitualWindow(tab_id, parent),
      notify_(notify == WindowHandle::kNone ? parent : notify),
      close_button_(kIdTabCloseButton, parent, parent),
      loading_(parent, 0, 0, 1) {
  close_button_.SetStateImage(kStateNormal, GetResPath(u"icon_close.png"));
  close_button_.SetStateImage(kStateHover, GetResPath(u"tab_close_mouseover.png"));
  close_button_.SetHidden(true);
}

void TabButton::SetLoading(uintptr_t timer_id, bool on) {
  loading_.SetRunning(timer_id, on);
  Invalidate();
}

bool TabButton::SetSeparatorImage(std::u16string_view path) {
  if (path.empty()) {
    separator_.Release();
    return true;
  }
  return separator_.LoadFromFile(path);
}

bool TabButton::OnStateChanged(int new_state, int) {
  if (new_state == kStatePressed) platform::PostMessage(notify_, kMsgTabPressed, kMsgTabPressed, id());
  return true;
}

void TabButton::OnMouseLeave() {
  if (state() == kStateHover) SetState(kStateNormal);
}

bool TabButton::OnLButtonDownInTab(Point point) {
  if (rect().Contains(point) && IsCloseButtonPressed()) return true;
  return state() == kStatePressed;
}

bool TabButton::ProcessWindowMessage(const Message& message, intptr_t& result) {
  result = 0;
  if (close_button_.ProcessWindowMessage(message, result)) return true;
  const Point point = GetMessagePoint(message);
  switch (message.id) {
    case platform::kMsgMouseLeave:
      OnMouseLeave();
      break;
    case platform::kMsgLButtonDown:
    case platform::kMsgLButtonDblClk:
    case platform::kMsgNcLButtonDown:
      if (OnLButtonDownInTab(point)) return true;
      break;
    case platform::kMsgMouseMove:
    case platform::kMsgNcMouseMove:
    case platform::kMsgLButtonUp:
    case platform::kMsgNcLButtonUp:
      // A selected tab keeps its look whatever the mouse does.
      if (state() == kStatePressed) return true;
      break;
    default:
      break;
  }
  return VLCtrlBase::ProcessWindowMessage(message, result);
}

void TabButton::Draw(DeviceContext, CCanvas* canvas) {
  const Rect& bounds = rect();
  loading_.SetPosition(bounds.left, bounds.top);
  loading_.SetSize(width(), height());

  CTexture& picture = state_texture(state());
  if (!picture.empty()) {
    const Size size = picture.GetSize();
    const int w = size.width / 3, h = size.height / 3;
    picture.SetMode({platform::ModeKind::kNineGrid, {w, h, w, h}});
    canvas->DrawTexture(picture, bounds);
  }

  if (!text.empty()) {
    Rect text_rect{bounds.left + 10, bounds.top, bounds.right - right_text_margin, bounds.bottom};
    if (loading_.running()) {
      const int text_width = MeasureUiText(text, font ? &*font : nullptr).width;
      const int centred_left = text_rect.left + (text_rect.width() - text_width) / 2;
      const int edge = loading_.frame_rect().right;
      if (centred_left <= edge) text_rect = text_rect.Offset(edge + 1 - centred_left, 0);
    }
    DrawCanvasText(canvas, text, text_rect, font ? &*font : nullptr, text_colors[state()],
                   kTitleFormat);
  }

  if (separator_.GetSize().width > 0) {
    separator_.SetMode({});
    if (bounds.left > 10) {
      canvas->DrawTexture(separator_, {bounds.left - 1, bounds.top, bounds.left, bounds.bottom});
    }
    canvas->DrawTexture(separator_, {bounds.right, bounds.top, bounds.right + 1, bounds.bottom});
  }

  const int top = bounds.top + (height() - kCloseButtonSize) / 2;
  close_rect_ = {bounds.right - kCloseButtonSize, top, bounds.right, top + kCloseButtonSize};
  close_button_.SetRect(close_rect_);
  close_button_.Paint(canvas);
  loading_.Draw(canvas);
}

void VLTabCtrl::AddTab(uint32_t tab_id, std::u16string_view title) {
  auto tab = std::make_unique<TabButton>(tab_id, parent());
  tab->text = title;
  tab->SetToolTip(title);
  tab->SetRect(Rect::At({}, TabButton::kSize));
  SetHidden(tab_id == 0);
  tab->SetStateImage(kStateNormal, GetResPath(u"tab_normal.png"));
  tab->SetStateImage(kStateHover, GetResPath(u"tab_bg_hover.png"));
  tab->SetStateColor(kStatePressed, kSelectedTabColor);
  tab->SetSeparatorImage(GetResPath(u"tab_Separate.png"));
  tab->font = CreateTabFont();
  tab->SetTextColor(kTitleColor, kStateNormal);
  tab->SetTextColor(kTitleColor, kStateHover);
  tab->SetTextColor(kTitleColor, kStatePressed);
  tab->right_text_margin = 15;
  tab->text_x_offset = 10;
  InsertTab(std::move(tab));
  Layout();
}

void VLTabCtrl::InsertTab(std::unique_ptr<TabButton> tab) {
  const Point origin = tabs_.empty() ? rect().origin() : Point{last_placed_.right, last_placed_.top};
  const Rect placed = Rect::At(origin, tab->rect().size());
  tab->SetRect(placed);
  last_placed_ = placed;
  const uint32_t id = tab->id();
  tabs_[id] = std::move(tab);
}

void VLTabCtrl::RemoveTab(uint32_t tab_id) {
  const auto found = tabs_.find(tab_id);
  if (found == tabs_.end()) return;
  found->second->Invalidate();
  tabs_.erase(found);
  if (selected_ == tab_id) selected_.reset();
  ForgetTab(tab_id);
  PlaceTabs();
  Invalidate();
  Layout();
}

bool VLTabCtrl::FindTab(uint32_t tab_id, TabButton** tab) const {
  if (!tab) return false;
  const auto found = tabs_.find(tab_id);
  if (found == tabs_.end()) return false;
  *tab = found->second.get();
  return true;
}

bool VLTabCtrl::SelectTab(uint32_t tab_id) {
  const auto found = tabs_.find(tab_id);
  if (found == tabs_.end() || selected_ == tab_id) return true;
  TabButton* previous = nullptr;
  if (selected_ && FindTab(*selected_, &previous)) previous->SetState(kStateNormal);
  found->second->SetState(kStatePressed);
  return true;
}

bool VLTabCtrl::GetSelectedTab(TabButton** tab) const {
  if (!tab) return false;
  *tab = nullptr;
  return selected_ && FindTab(*selected_, tab);
}

TabButton* VLTabCtrl::HitTestTab(Point point) const {
  if (!rect().Contains(point)) return nullptr;
  for (const auto& [id, tab] : tabs_) {
    if (tab->rect().Contains(point)) return tab.get();
  }
  return nullptr;
}

bool VLTabCtrl::IsOverflowing() const {
  int total = 0;
  for (const auto& [id, tab] : tabs_) total += tab->width();
  return total > width();
}

void VLTabCtrl::Layout() {
  if (tabs_.empty()) return;
  if (!IsOverflowing() && tabs_.begin()->second->width() >= TabButton::kSize.width) {
    PlaceTabs();
    return;
  }
  const int each = std::min(TabButton::kSize.width, width() / static_cast<int>(tabs_.size()));
  for (const auto& [id, tab] : tabs_) {
    tab->SetRect(Rect::At(tab->rect().origin(), {each, tab->height()}));
  }
  PlaceTabs();
}

void VLTabCtrl::PlaceTabs() {
  int x = rect().left;
  for (const auto& [id, tab] : tabs_) {
    const Rect placed = Rect::At({x, rect().top}, tab->rect().size());
    tab->SetRect(placed);
    last_placed_ = placed;
    x += placed.width();
  }
  if (tabs_.empty()) last_placed_ = Rect::At(rect().origin(), {0, TabButton::kSize.height});
}

void VLTabCtrl::OnTabButtonPressed(uintptr_t wparam, uint32_t tab_id) {
  TabButton* tab = nullptr;
  if (wparam != kMsgTabPressed || !FindTab(tab_id, &tab) || tab->state() != kStatePressed) return;
  if (selected_ == tab_id) return;
  TabButton* previous = nullptr;
  if (selected_ && FindTab(*selected_, &previous) && previous->state() == kStatePressed) {
    previous->SetState(kStateNormal);
  }
  selected_ = tab_id;
  platform::PostMessage(parent(), kMsgTabSelected, tab_id);
}

bool VLTabCtrl::ProcessWindowMessage(const Message& message, intptr_t& result) {
  result = 0;
  if (!hidden()) {
    for (const auto& [id, tab] : tabs_) {
      intptr_t ignored = 0;
      tab->ProcessWindowMessage(message, ignored);
    }
  }
  switch (message.id) {
    case platform::kMsgMouseLeave:
      for (const auto& [id, tab] : tabs_) tab->OnMouseLeave();
      break;
    case kMsgTabPressed:
      OnTabButtonPressed(message.wparam, static_cast<uint32_t>(message.lparam));
      return true;
    default:
      break;
  }
  return VLCtrlBase::ProcessWindowMessage(message, result);
}

void VLTabCtrl::Draw(DeviceContext, CCanvas* canvas) {
  CTexture& own = state_texture(state());
  CTexture& picture = own.empty() ? state_texture(kStateNormal) : own;
  picture.SetMode({});
  canvas->DrawTexture(picture, rect());
  for (const auto& [id, tab] : tabs_) tab->Paint(canvas);
}

void VLBrowserTabCtrl::SetTabLoading(uint32_t tab_id, bool on) {
  TabButton* tab = nullptr;
  if (FindTab(tab_id, &tab)) tab->SetLoading(tab_id, on);
}

bool VLBrowserTabCtrl::IsTabCloseButtonPressed(const TabButton* tab) const {
  return tab && tab->IsCloseButtonPressed();
}

void VLBrowserTabCtrl::ForgetTab(uint32_t tab_id) {
  if (hovered_ == tab_id) hovered_.reset();
  if (reported_selected_ == tab_id) reported_selected_.reset();
}

void VLBrowserTabCtrl::SetCloseButtonShown(std::optional<uint32_t> tab_id, bool show) {
  TabButton* tab = nullptr;
  if (tab_id && FindTab(*tab_id, &tab)) tab->ShowCloseButton(show);
}

void VLBrowserTabCtrl::OnMouseMoveOverTabs(Point point) {
  TabButton* under = HitTestTab(point);
  const std::optional<uint32_t> now = under ? std::optional(under->id()) : std::nullopt;
  if (now == hovered_) return;
  if (hovered_ != reported_selected_) SetCloseButtonShown(hovered_, false);
  SetCloseButtonShown(now, true);
  hovered_ = now;
}

void VLBrowserTabCtrl::OnMouseLeaveTabs() {
  if (hovered_ != reported_selected_) SetCloseButtonShown(hovered_, false);
  hovered_.reset();
}

void VLBrowserTabCtrl::OnCloseButton(uint32_t id) {
  if (id != kIdTabCloseButton && id != kIdTabCloseCommand) return;
  if (!hovered_) return;
  platform::PostMessage(parent(), kMsgTabCloseRequest, *hovered_);
  if (reported_selected_ == hovered_) reported_selected_.reset();
  hovered_.reset();
}

void VLBrowserTabCtrl::OnTabPressed(uint32_t tab_id) {
  TabButton* tab = nullptr;
  if (!FindTab(tab_id, &tab) || IsTabCloseButtonPressed(tab)) return;
  if (reported_selected_ != hovered_) SetCloseButtonShown(reported_selected_, false);
  tab->ShowCloseButton(true);
  reported_selected_ = tab_id;
}

bool VLBrowserTabCtrl::ProcessWindowMessage(const Message& message, intptr_t& result) {
  result = 0;
  switch (message.id) {
    case platform::kMsgMouseMove:
      if (!hidden()) OnMouseMoveOverTabs(GetMessagePoint(message));
      break;
    case platform::kMsgMouseLeave:
      OnMouseLeaveTabs();
      break;
    case kMsgCommand:
      OnCloseButton(static_cast<uint32_t>(message.wparam));
      return false;
    case platform::kMsgSize:
      hovered_.reset();
      Layout();
      Invalidate();
      return false;
    case kMsgTabSelected:
      OnTabPressed(static_cast<uint32_t>(message.wparam));
      return false;
    default:
      break;
  }
  return VLTabCtrl::ProcessWindowMessage(message, result);
}

void VLBrowserTabCtrl::Draw(DeviceContext dc, CCanvas* canvas) {
  VLTabCtrl::Draw(dc, canvas);
  if (!bottom_line_tried_) {
    bottom_line_tried_ = true;
    bottom_line_.LoadFromFile(GetResPath(u"tab_sep_line.png"));
  }
  const int bottom = last_placed().bottom;
  bottom_line_.SetMode({});
  canvas->DrawTexture(bottom_line_, {rect().left, bottom, rect().right, bottom + 3});
  platform::DrawLine(canvas->handle(), {last_placed().right, bottom - 1}, {rect().right - 1, bottom - 1},
                     kBaseLineColor);
}

}  // namespace velmo
