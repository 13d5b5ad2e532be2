#include "webapp/ui/bottom_frame_ctrl.h"

#include <algorithm>

#include "platform/base/delete_soon.h"
#include "platform/base/key_value_storage.h"
#include "platform/window/message_loop.h"
#include "webapp/common/folders.h"
#include "webapp/common/report_codes.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/window_messages.h"
#include "webapp/host_calls.h"
#include "webapp/ui/ui_helpers.h"
#include "webapp/ui/webapp_window_manager.h"

namespace velmo {
namespace {

constexpr char kShareTipCountKey[] = "ShareTipShowCount";
constexpr Size kButtonSize{62, 22};
constexpr Size kMenuSize{85, 25};

platform::StorageHandle OpenAllUsersSettings() {
  return platform::OpenKeyValueStorage(WideToUtf8(GetAllUsersDataFolder() + u"webapp.dat"));
}

}  // namespace

VLBottomFrameCtrl::VLBottomFrameCtrl(uint32_t id, WindowHandle parent) : VLCtrlBase(id, parent) {}

VLBottomFrameCtrl::~VLBottomFrameCtrl() {
  OnShareTipClosed(0);
  // A menu whose loop is still on the stack unwinds before its memory goes.
  if (menu_) {
    menu_->Hide();
    platform::DeleteSoon(std::shared_ptr<VLWebAppMenu>(std::move(menu_)));
  }
}

std::unique_ptr<VirtualButton> VLBottomFrameCtrl::MakeButton(uint32_t id, std::u16string_view icon,
                                                             std::u16string_view text,
                                                             std::u16string_view tooltip,
                                                             int icon_x_offset) {
  auto button = std::make_unique<VirtualButton>(id, parent(), parent());
  const std::u16string stem(icon);
  button->SetIcon(GetResPath(u"icon\\" + stem + u".png"), kStateNormal);
  button->SetIcon(GetResPath(u"icon\\" + stem + u"_hover.png"), kStateHover);
  button->SetIcon(GetResPath(u"icon\\" + stem + u"_down.png"), kStatePressed);
  button->font = CreateUiFont();
  button->SetTextColor(0x333333, kStateNormal);
  button->SetTextColor(0xD79514, kStateHover);
  button->SetTextColor(0x8C5C00, kStatePressed);
  button->text = text;
  button->text_x_offset = 6;
  button->icon_x_offset = icon_x_offset;
  if (!tooltip.empty()) button->SetToolTipText(tooltip);
  WebappWindowManager::Instance().SetElement(parent(), id, button.get());
  return button;
}

void VLBottomFrameCtrl::Init() {
  share_ = MakeButton(kIdShare, u"share", u"分享", u"", 0);
  rate_ = MakeButton(kIdRate, u"Score", u"评分", u"评分", 8);
  feedback_ = MakeButton(kIdBottomFeedback, u"Feedback", u"反馈", u"反馈", 8);
}

void VLBottomFrameCtrl::SetOwner(MessageObserverInterface* owner) {
  if (owner) owner_ = owner;
}

bool VLBottomFrameCtrl::Layout() {
  int r = rect().right;
  const int top = rect().top;
  const auto place = [&](VirtualButton* button, int right_gap, int step) {
    if (!button) return;
    if (button->hidden()) {
      button->SetRect({});
      return;
    }
    button->SetRect(
        {r - kButtonSize.width - right_gap, top, r - right_gap, top + kButtonSize.height});
    r -= step;
  };
  place(share_.get(), 5, 67);
  place(rate_.get(), 10, 72);
  place(feedback_.get(), 2, 0);
  running_right_ = r;
  MoveShareTip();
  Invalidate();
  return true;
}

int VLBottomFrameCtrl::buttons_left() const {
  int left = rect().right;
  for (const VirtualButton* button : {share_.get(), rate_.get(), feedback_.get()}) {
    if (button && !button->hidden() && !button->rect().IsEmpty()) {
      left = std::min(left, button->rect().left);
    }
  }
  return left;
}

void VLBottomFrameCtrl::Draw(DeviceContext, CCanvas* canvas) {
  for (VirtualButton* button : {share_.get(), rate_.get(), feedback_.get()}) {
    if (button) button->Paint(canvas);
  }
}

intptr_t VLBottomFrameCtrl::Tell(MessageId id, uintptr_t wparam, std::any payload) {
  if (!owner_) return 0;
  bool handled = false;
  return owner_->OnAppMessage(
      {.window = parent(), .id = id, .wparam = wparam, .payload = std::move(payload)}, handled);
}

void VLBottomFrameCtrl::OnCommand(uint32_t id) {
  switch (id) {
    case kIdRate:
      Tell(kMsgRate);
      break;
    case kIdShare:
      Tell(kMsgShare);
      break;
    case kIdBottomFeedback:
      Tell(kMsgReportCode, 0, report::kFeedback);
      ShowFeedbackMenu();
      break;
    case kIdReportItem:
      Tell(kMsgReportApp);
      break;
    case kIdSuggestItem:
      Tell(kMsgFeedback);
      break;
    default:
      break;
  }
}

void VLBottomFrameCtrl::ShowFeedbackMenu() {
  if (!feedback_) return;
  if (!menu_) {
    menu_ = std::make_unique<VLWebAppMenu>(parent(), kIdFeedbackMenu, kMenuSize);
    menu_->Create();
    menu_->SetFont(CreateUiFont());
    menu_->SetBackground(GetResPath(u"bg_xiala.png"), {});
    for (const auto& [id, text] : {std::pair{kIdReportItem, u"举报"}, {kIdSuggestItem, u"建议"}}) {
      menu_->AppendItem({.id = id,
                         .text_color = 0,
                         .text_x_offset = 37,
                         .icon_x_offset = 5,
                         .text = text,
                         .hover_picture = GetResPath(u"bg_xiala_mouseover.png")});
    }
  }
  const auto origin = platform::ClientToScreen(parent(), {0, 0});
  if (!origin) return;
  const Rect button = feedback_->rect();
  const Rect anchor =
      Rect{button.left, rect().top, button.right, button.bottom}.Offset(origin->x, origin->y);
  menu_->Show({anchor.left, anchor.top - 50}, anchor);
}

Rect VLBottomFrameCtrl::GetShareTipRect() const {
  const Size size = TipWin::GetSize();
  const auto origin = platform::ClientToScreen(parent(), {0, 0});
  const Point offset = origin.value_or(Point{});
  const int x = share_->rect().right - size.width - 27 + offset.x;
  const int y = rect().top - size.height - 2 + offset.y;
  Rect tip = Rect::At({x, y}, size);
  const Rect window = platform::GetWindowRect(parent());
  if (tip.right > window.right) tip = tip.Offset(window.right - tip.right, 0);
  return tip;
}

void VLBottomFrameCtrl::MoveShareTip() {
  if (tip_ && platform::IsWindow(tip_->handle()))
    platform::MoveWindow(tip_->handle(), GetShareTipRect());
}

void VLBottomFrameCtrl::ShowShareTip() {
  if (tip_ || !share_ || share_->hidden() || !owner_) return;
  bool first_query = false;
  Tell(kMsgFirstQuery, reinterpret_cast<uintptr_t>(&first_query));
  if (!first_query) return;
  const auto storage = OpenAllUsersSettings();
  if (!storage) return;
  uint32_t count = 0;
  platform::GetDword(*storage, kShareTipCountKey, count);
  if (count >= kMaxTipShowings) return;
  tip_ = std::make_unique<TipWin>(kIdShareTip);
  tip_->set_notify_window(parent());
  tip_->Create(parent(), GetShareTipRect());
}

void VLBottomFrameCtrl::OnTipMessage(uintptr_t tip_id, intptr_t reason) {
  if (tip_id != kIdShareTip || hidden()) return;
  OnShareTipClosed(reason);
}

void VLBottomFrameCtrl::OnShareTipClosed(intptr_t reason) {
  if (!tip_) return;
  tip_.reset();
  if (!owner_) return;
  const auto storage = OpenAllUsersSettings();
  if (!storage) return;
  uint32_t count = 0;
  platform::GetDword(*storage, kShareTipCountKey, count);
  if (reason == 0 || reason == kTipTimedOut) {
    if (count == kNeverShowTip) return;
    platform::SetDword(*storage, kShareTipCountKey, ++count);
    if (count == kMaxTipShowings) ReportButton(report::kShareTipUsedUp, kDefaultClassId);
  } else if (reason == kTipClosed) {
    platform::SetDword(*storage, kShareTipCountKey, kNeverShowTip);
    ReportButton(report::kShareTipClosed, kDefaultClassId);
  }
}

bool VLBottomFrameCtrl::ProcessWindowMessage(const Message& message, intptr_t& result) {
  result = 0;
  switch (message.id) {
    case kMsgCommand:
      OnCommand(static_cast<uint32_t>(message.wparam));
      break;
    case platform::kMsgMove:
      MoveShareTip();
      return true;
    case kMsgTipEnded:
      OnTipMessage(message.wparam, message.lparam);
      return true;
    default:
      break;
  }
  for (VirtualButton* button : {share_.get(), rate_.get(), feedback_.get()}) {
    if (button && !button->hidden() && button->ProcessWindowMessage(message, result)) return true;
  }
  return VLCtrlBase::ProcessWindowMessage(message, result);
}

}  // namespace velmo
