#include "webapp/ui/full_screen_title_win.h"

#include <algorithm>

#include "platform/window/message_loop.h"
#include "platform/window/screen.h"
#include "webapp/common/folders.h"
#include "webapp/common/window_messages.h"
#include "webapp/ui/standard_win.h"
#include "webapp/ui/ui_helpers.h"

namespace velmo {
namespace {

constexpr int kButtonSize = 16;
constexpr int kButtonTop = 8;
constexpr int kButtonGap = 15;
constexpr TextColor kTitleColor = 0x313131;
constexpr uint32_t kTitleFormat = platform::kTextNoPrefix | platform::kTextSingleLine |
                                  platform::kTextVCenter | platform::kTextEndEllipsis;
constexpr int kIconGap = 5;
constexpr Rect kTopmostRect{0, 4, 24, 28};  // The topmost button's size in a frame's caption.
constexpr int kNavigationRight = 78;  // Of the lent refresh button, the rightmost at the left end.

}  // namespace

FullScreenTitileWin::~FullScreenTitileWin() {
  leave_.reset();
  minimize_.reset();
  close_.reset();
}

WindowHandle FullScreenTitileWin::Create(WindowHandle owner, const Rect& rect,
                                         const BorrowedButtons& buttons) {
  Destroy();
  borrowed_ = buttons;
  owner_ = owner;
  const WindowHandle window = CreateWindow({.kind = platform::WindowKind::kPopup,
                                            .parent = owner,
                                            .rect = rect,
                                            .class_name = "VelmoFullScreenStrip",
                                            .visible = true,
                                            .resizable = false,
                                            .maximizable = false});
  if (window == WindowHandle::kNone) return window;
  CreateButtons();
  LayoutBorrowed();
  return window;
}

void FullScreenTitileWin::SetIcon(std::u16string_view path) {
  if (path.empty()) return;
  icon_path_ = path;
  icon_.LoadFromFile(path);
  platform::InvalidateRect(handle(), icon_rect_);
}

void FullScreenTitileWin::SetTitle(std::u16string_view title) {
  if (title.empty()) return;
  title_ = title;
  platform::InvalidateWindow(handle());
}

void FullScreenTitileWin::Show(bool visible) {
  if (platform::IsWindow(handle())) platform::ShowWindow(handle(), visible);
}

void FullScreenTitileWin::Destroy() {
  if (!platform::IsWindow(handle())) return;
  platform::DestroyWindow(handle());
  expanded_ = false;
  leave_.reset();
  minimize_.reset();
  close_.reset();
  borrowed_ = {};
}

std::array<VirtualButton*, 7> FullScreenTitileWin::AllButtons() const {
  return {close_.get(),      leave_.get(),       minimize_.get(),  borrowed_.topmost,
          borrowed_.forward, borrowed_.backward, borrowed_.refresh};
}

void FullScreenTitileWin::CreateButtons() {
  const int w = platform::GetClientRect(handle()).width();
  const auto make = [this](uint32_t id, int right, std::u16string_view stem,
                           const std::u16string_view(&states)[3], std::u16string_view tooltip) {
    auto button = std::make_unique<VirtualButton>(id, handle(), handle());
    for (int state = 0; state < 3; ++state) {
      button->SetStateImage(state,
                            GetResPath(std::u16string(stem) + std::u16string(states[state])));
    }
    button->SetToolTipText(tooltip);
    button->SetRect({right - kButtonSize, kButtonTop, right, kButtonTop + kButtonSize});
    return button;
  };
  static constexpr std::u16string_view kCloseStates[] = {u"normal.png", u"mouseover.png",
                                                         u"mousedown.png"};
  static constexpr std::u16string_view kStates[] = {u"normal.png", u"hover.png", u"down.png"};
  close_ = make(kIdStripClose, w - 10, u"sysbutton\\icon_close_", kCloseStates, u"关闭");
  leave_ = make(kIdStripLeaveFullScreen, close_->rect().left - kButtonGap,
                u"sysbutton\\icon_exitfullscreen_", kStates, u"还原");
  minimize_ = make(kIdStripMinimize, leave_->rect().left - kButtonGap, u"sysbutton\\icon_min_",
                   kStates, u"最小化");
  group_left_ = minimize_->rect().left;
  if (VirtualButton* topmost = borrowed_.topmost) {
    // A narrow frame may have had no room for it, and so no place to take its size from.
    const Rect rect = topmost->rect().IsEmpty() ? kTopmostRect : topmost->rect();
    const int right = minimize_->rect().left - kButtonGap;
    topmost->SetParentWindow(handle());
    topmost->SetRect({right - rect.width(), rect.top, right, rect.bottom});
    group_left_ = topmost->rect().left;
  }
}

void FullScreenTitileWin::LayoutBorrowed() {
  const std::pair<VirtualButton*, Rect> places[] = {
      {borrowed_.forward, {12, 4, 36, 28}},
      {borrowed_.backward, {41, 8, 57, 24}},
      {borrowed_.refresh, {62, 8, 78, 24}},
  };
  for (const auto& [button, rect] : places) {
    if (!button) continue;
    button->SetParentWindow(handle());
    button->SetRect(rect);
  }
}

void FullScreenTitileWin::Expand(bool expanded) {
  expanded_ = expanded;
  const Rect screen = platform::GetScreenRect(owner_);
  const int height = expanded ? kExpandedHeight : kCollapsedHeight;
  platform::MoveWindow(handle(), {screen.left, screen.top, screen.right, screen.top + height});
}

void FullScreenTitileWin::OnCreate() {
  const Rect client = platform::GetClientRect(handle());
  canvas_.CreateForWindow(handle(), std::max(client.width(), 1), std::max(client.height(), 1));
  background_.LoadFromFile(GetResPath(u"top_centre.png"));
}

void FullScreenTitileWin::OnPaint(const platform::PaintRequest& request) {
  const Rect client = platform::GetClientRect(handle());
  if (canvas_.empty()) return;
  canvas_.SetClip(request.rect);
  canvas_.FillSolidRect(0xFFFFFFFF, client);
  background_.SetMode({});
  canvas_.DrawTexture(background_, client);

  const std::u16string_view title =
      title_.empty() ? CVLStandardWin::kDefaultTitle : std::u16string_view(title_);
  const Font font = CreateTitleFont();
  const Size icon = icon_path_.empty() ? Size{} : icon_.GetSize();
  // Centred on the screen, between the buttons at either end, and cut where there is no more room.
  const int free_left = kNavigationRight + kButtonGap;
  const int free_right = std::max(free_left, group_left_ - kButtonGap);
  const int title_width = std::clamp(MeasureUiText(title, &font).width, 0,
                                     std::max(free_right - free_left - icon.width - kIconGap, 0));
  const int group = icon.width + kIconGap + title_width;
  const int left =
      std::clamp((client.width() - group) / 2, free_left, std::max(free_left, free_right - group));
  icon_rect_ = Rect::At({left, (kExpandedHeight - icon.height) / 2}, icon);
  if (!icon_path_.empty()) canvas_.DrawTexture(icon_, icon_rect_);
  title_rect_ = {icon_rect_.right + kIconGap, 0, icon_rect_.right + kIconGap + title_width,
                 kExpandedHeight};
  DrawCanvasText(&canvas_, title, title_rect_, &font, kTitleColor, kTitleFormat);

  for (VirtualButton* button : AllButtons()) {
    if (button && button->parent() == handle()) button->Paint(&canvas_);
  }
  canvas_.ResetClip();
  canvas_.TransferTo(request.dc, request.rect);
}

std::optional<intptr_t> FullScreenTitileWin::ProcessWindowMessage(const Message& message) {
  switch (message.id) {
    case platform::kMsgCreate:
      OnCreate();
      return 0;
    case platform::kMsgPaint:
      OnPaint(*reinterpret_cast<const platform::PaintRequest*>(message.lparam));
      return 0;
    case platform::kMsgSize:
      OnCreate();
      return 0;
    case platform::kMsgMouseMove:
      if (!expanded_) Expand(true);
      break;
    case platform::kMsgMouseLeave:
      Expand(false);
      break;
    case platform::kMsgKeyDown:
      if (message.wparam == platform::kKeyEscape)
        platform::PostMessage(owner_, kMsgLeaveFullScreen);
      break;
    case platform::kMsgLButtonDblClk:
      platform::PostMessage(owner_, kMsgLeaveFullScreen);
      platform::ShowWindow(handle(), false);
      return 0;
    case kMsgCommand:
      switch (message.wparam) {
        case kIdStripClose:
          platform::PostMessage(owner_, platform::kMsgSysCommand, platform::kSysClose);
          return 0;
        case kIdStripLeaveFullScreen:
          platform::PostMessage(owner_, kMsgLeaveFullScreen);
          return 0;
        case kIdStripMinimize:
          platform::PostMessage(owner_, platform::kMsgSysCommand, platform::kSysMinimize);
          return 0;
        default:
          // The frame's own buttons, lent to the strip, still tell the frame.
          platform::PostMessage(owner_, kMsgCommand, message.wparam, message.lparam);
          return 0;
      }
    default:
      break;
  }
  intptr_t result = 0;
  for (VirtualButton* button : AllButtons()) {
    if (button && button->parent() == handle() && button->ProcessWindowMessage(message, result)) {
      return result;
    }
  }
  return std::nullopt;
}

}  // namespace velmo
