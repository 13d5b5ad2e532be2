/*
 * Runs a small modal dialog and turns the id of the pressed button into an answer. Run hands size
 * and title to the base, creates the window and stays in the base's modal loop until a close ends
 * it. The first size message with room for them makes the buttons, and later ones move them.
 * Command messages go to OnCommand of the derived box, which either posts its answer to the owner
 * or stores it in result_, read once the loop has ended.
 */
#include "webapp/ui/message_box.h"

#include "platform/window/message_loop.h"
#include "webapp/common/folders.h"
#include "webapp/common/window_messages.h"
#include "webapp/ui/ui_helpers.h"

namespace velmo {
namespace {

constexpr TextColor kTextColor = 0x333333;
constexpr uint32_t kTextFormat =
    platform::kTextSingleLine | platform::kTextVCenter | platform::kTextNoPrefix;
constexpr Rect kIconRect{15, 42, 55, 82};
constexpr int kTextLeft = 71;
constexpr Size kBoxClientSize{348, 122};
constexpr Size kButtonSize{67, 26};
constexpr int kButtonMargin = 15;  // From the right edge.
constexpr int kButtonGap = 10;     // Left of Cancel.

}  // namespace

// The size, title and button flags are set before Create because Create reads them. If no window
// comes up, the loop is not entered.
void SkinnedMessageBox::Run(WindowHandle owner, std::u16string_view title, std::u16string_view text,
                            std::u16string_view icon_path) {
  SetClientSize(kBoxClientSize.width, kBoxClientSize.height);
  ShowMaxButton(false);
  ShowMinButton(false);
  SetTitle(title);
  SetFixedSize(true);
  text_ = text;
  icon_.LoadFromFile(icon_path);
  if (Create(owner) == WindowHandle::kNone) return;
  // Taken before the loop, so that the destroy below names this window whatever handle() gives by
  // then.
  const WindowHandle self = handle();
  DoModal(owner, true);
  platform::DestroyWindow(self);
}

// Works from the right edge inwards. With a client area 352 wide and both buttons, Cancel spans
// 270 to 337 and OK 193 to 260; with OK alone, OK spans 260 to 327. A button that is not in the
// mask gets an empty rectangle, which CreateButtons takes as the sign not to make it.
void SkinnedMessageBox::Layout() {
  const Rect client = client_rect();
  const int r = client.right, b = client.bottom, l = client.left;
  const bool cancel = buttons_ & kBoxButtonCancel;
  cancel_rect_ =
      cancel ? Rect{r - kButtonMargin - kButtonSize.width, b - 41, r - kButtonMargin, b - 15}
             : Rect{};
  // OK keeps its gap of 10 also where Cancel is missing: from Cancel's left edge, or from where
  // Cancel's right edge would be.
  const int ok_right = (cancel ? cancel_rect_.left : r - kButtonMargin) - kButtonGap;
  ok_rect_ = (buttons_ & kBoxButtonOk)
                 ? Rect{ok_right - kButtonSize.width, b - 41, ok_right, b - 15}
                 : Rect{};
  // 16 high beside buttons 26 high, on the same centre line at b - 28.
  check_rect_ =
      cancel && (buttons_ & kBoxButtonOk) ? Rect{l + 15, b - 36, l + 100, b - 20} : Rect{};
}

std::unique_ptr<VirtualButton> SkinnedMessageBox::MakeButton(uint32_t id,
                                                             std::u16string_view text) {
  auto button = std::make_unique<VirtualButton>(id, handle(), handle());
  button->SetStateImage(kStateNormal, GetResPath(u"bkgnormal.png"));
  button->SetStateImage(kStateHover, GetResPath(u"bkghover.png"));
  button->SetStateImage(kStatePressed, GetResPath(u"bkgdown.png"));
  button->text = text;
  button->SetToolTipText(text);
  button->font = CreateUiFaceFont();
  for (int state = 0; state < kStateCount; ++state) button->SetTextColor(kTextColor, state);
  return button;
}

void SkinnedMessageBox::CreateCheckBox() {
  check_ = std::make_unique<VirtualButton>(kIdCheckBox, handle(), handle());
  check_->SetToggle(true);
  for (int state = 0; state < 3; ++state) {
    check_->SetIcon(GetResPath(u"check_box.png"), state, 0);
    check_->SetIcon(GetResPath(u"check_box_Checked.png"), state, 1);
    check_->SetTextColor(kTextColor, state);
  }
  check_->text = u"下次不提醒";
  check_->text_x_offset = 5;
  check_->font = CreateUiFaceFont();
}

// Called at each size message, so a button is made once and from then on just moved.
void SkinnedMessageBox::CreateButtons() {
  Layout();
  if (!ok_ && !ok_rect_.IsEmpty()) ok_ = MakeButton(kIdOk, u"确定");
  if (!cancel_ && !cancel_rect_.IsEmpty()) cancel_ = MakeButton(kIdCancel, u"取消");
  if (!check_ && !check_rect_.IsEmpty()) CreateCheckBox();
  if (ok_) ok_->SetRect(ok_rect_);
  if (cancel_) cancel_->SetRect(cancel_rect_);
  if (check_) check_->SetRect(check_rect_);
}

std::optional<intptr_t> SkinnedMessageBox::ProcessWindowMessage(const Message& message) {
  if (message.id == platform::kMsgSize) {
    // The base's handler takes the new client rectangle first.
    auto result = CVLStandardWin::ProcessWindowMessage(message);
    CreateButtons();
    return result;
  }
  // No return here: an id the derived box ignores, such as that of a caption button, still has to
  // reach the base's own OnCommand.
  if (message.id == kMsgCommand) OnCommand(static_cast<uint32_t>(message.wparam));
  intptr_t result = 0;
  for (VirtualButton* button : {ok_.get(), cancel_.get(), check_.get()}) {
    if (button && button->ProcessWindowMessage(message, result)) return result;
  }
  return CVLStandardWin::ProcessWindowMessage(message);
}

void SkinnedMessageBox::DrawClient(CCanvas* canvas, const Rect&) {
  canvas->DrawTexture(icon_, kIconRect);
  const Font font = CreateMessageFont();
  Rect text_rect{kTextLeft, kIconRect.top, kTextLeft, kIconRect.bottom};
  // The text keeps clear of the window's right edge.
  const int room = client_rect().right - 15 - kTextLeft;
  // With a right edge of 352 there is room for 266 pixels: a text 120 wide ends at 191, one 300
  // wide is held to 337 and gets the ellipsis. The inner max keeps the width from going negative
  // in a narrow window.
  text_rect.right = kTextLeft + std::min(MeasureUiText(text_, &font).width, std::max(room, 0));
  DrawCanvasText(canvas, text_, text_rect, &font, kTextColor,
                 kTextFormat | platform::kTextEndEllipsis);
  for (VirtualButton* button : {check_.get(), ok_.get(), cancel_.get()}) {
    if (button) button->Paint(canvas);
  }
}

void VLAppMessageBox::DoModal(WindowHandle owner, std::u16string_view title,
                              std::u16string_view text) {
  // Tested before owner_ is set, so a second call cannot redirect the answer of a box that is
  // already up.
  if (platform::IsWindow(handle())) return;
  owner_ = owner;
  Run(owner, title, text, GetResPath(u"ErrorIcon\\icon_Error_big.png"));
}

void VLAppMessageBox::OnCommand(uint32_t id) {
  switch (id) {
    case kIdOk:
      // Posted, not sent, so this handler finishes before the close is acted on.
      platform::PostMessage(handle(), platform::kMsgSysCommand, platform::kSysClose);
      platform::PostMessage(owner_, kMsgExitAnswer, 1, keep_asking_);
      break;
    case kIdCancel:
      platform::PostMessage(handle(), platform::kMsgSysCommand, platform::kSysClose);
      // The last value is 1 whatever the check box shows: a tick takes effect together with OK.
      platform::PostMessage(owner_, kMsgExitAnswer, 0, 1);
      break;
    case kIdCheckBox:
      keep_asking_ = !(check_box() && check_box()->checked());
      break;
    default:
      break;
  }
}

int VLErrorMessageBox::DoModal(WindowHandle owner, std::u16string_view title,
                               std::u16string_view text, std::u16string_view icon_path) {
  if (platform::IsWindow(handle())) return result_;
  Run(owner, title, text, icon_path);
  return result_;
}

void VLErrorMessageBox::OnCommand(uint32_t id) {
  switch (id) {
    case kIdOk:
      platform::PostMessage(handle(), platform::kMsgSysCommand, platform::kSysClose);
      // A tick has already stored 3, which OK must keep. Unticking puts 2 back, and OK then turns
      // that into 1.
      if (result_ != kBoxOkTicked) result_ = kBoxOk;
      break;
    case kIdCancel:
      platform::PostMessage(handle(), platform::kMsgSysCommand, platform::kSysClose);
      // Overwrites a tick, so Cancel gives 2 even with the box checked.
      result_ = kBoxCancel;
      break;
    case kIdCheckBox:
      result_ = check_box() && check_box()->checked() ? kBoxOkTicked : kBoxCancel;
      break;
    default:
      break;
  }
}

}  // namespace velmo
