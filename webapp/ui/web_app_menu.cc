/*
 * Builds a column of buttons in a pop-up window and runs it as a modal menu. The order is Create,
 * AppendItem for each entry, then Show, which sizes the window from the height added up so far and
 * loops until the menu is hidden or destroyed. Hide posts kMsgMenuClosed to the menu, where it
 * ends the loop, and to the owner. The loop filters mouse messages meant for other windows, while
 * the menu's own reach the items through ProcessWindowMessage.
 */
#include "webapp/ui/web_app_menu.h"

#include "platform/base/delete_soon.h"
#include "platform/window/message_loop.h"
#include "platform/window/screen.h"
#include "webapp/common/window_messages.h"
#include "webapp/ui/ui_helpers.h"
#include "webapp/ui/ui_services.h"

namespace velmo {

// Items are two pixels narrower than the menu, which leaves a pixel of border on either side: in a
// menu 120 wide they run from x 1 to 119.
VLWebAppMenu::VLWebAppMenu(WindowHandle owner, uint32_t menu_id, Size size)
    : width_(size.width),
      item_height_(size.height),
      owner_(owner),
      font_(CreateUiFont()),
      menu_id_(menu_id),
      item_width_(size.width - 2) {}

VLWebAppMenu::~VLWebAppMenu() {
  // Expires the weak pointers that RunLoop and the button-up handler keep on the stack, which is
  // how they learn that the object has gone and its members must not be touched.
  alive_.reset();
  items_.clear();
}

bool VLWebAppMenu::Create() {
  if (platform::IsWindow(handle())) return false;
  // Owned by the owner, so that it goes with it, also from under its own loop.
  return CreateWindow({.kind = platform::WindowKind::kPopup,
                       .parent = owner_,
                       .rect = {0, 0, width_, 1},
                       .class_name = "VelmoMenu",
                       .visible = false,
                       .resizable = false,
                       .maximizable = false}) != WindowHandle::kNone;
}

bool VLWebAppMenu::visible() const { return platform::IsWindowVisible(handle()); }

bool VLWebAppMenu::SetBackground(std::u16string_view path, const platform::TextureMode& mode) {
  // The old picture goes in any case, so an empty path simply clears the background and counts as
  // success.
  background_.Release();
  if (path.empty()) return true;
  if (!background_.LoadFromFile(path)) return false;
  background_.SetMode(mode);
  return true;
}

bool VLWebAppMenu::AppendItem(const WebAppMenuItem& item) {
  if (!platform::IsWindow(handle())) return false;
  if (!AddItemAt(item, running_y_)) return false;
  // The position starts at 1, below the border, and doubles as the menu's height. Three items 30
  // high stand at 1, 32 and 63 and leave it at 94, one pixel past the last item for the lower
  // border. An item that failed to load does not advance it.
  running_y_ += item_height_ + 1;
  return true;
}

bool VLWebAppMenu::AddItemAt(const WebAppMenuItem& item, int y) {
  auto button = std::make_unique<VirtualButton>(item.id, handle(), owner_);
  button->SetTextColor(item.text_color, kStateNormal);
  button->SetTextColor(item.text_color, kStateHover);
  button->SetTextColor(item.text_color, kStatePressed);
  button->font = font_;
  button->text = item.text;
  button->icon_x_offset = item.icon_x_offset;
  button->text_x_offset = item.text_x_offset;
  const int x = (width_ - item_width_) / 2;
  button->SetRect({x, y, width_ - x, y + item_height_});
  button->SetListener(item.listener, item.listener_parameter);
  // Pictures are optional: an empty path passes whatever the setter returned. The first named
  // picture that fails ends the chain, and the button is dropped without entering items_.
  const auto load = [](bool loaded, const std::u16string& path) { return path.empty() || loaded; };
  const bool loaded =
      load(button->SetIcon(item.icon, kStateNormal), item.icon) &&
      load(button->SetStateImage(kStateNormal, item.normal_picture), item.normal_picture) &&
      load(button->SetStateImage(kStateHover, item.hover_picture), item.hover_picture) &&
      load(button->SetStateImage(kStatePressed, item.pressed_picture), item.pressed_picture);
  if (!loaded) return false;
  items_.push_back(std::move(button));
  return true;
}

Rect VLWebAppMenu::ScreenRect() const { return Rect::At(position_, {width_, running_y_}); }

bool VLWebAppMenu::Show(Point position, const Rect& anchor) {
  if (!platform::IsWindow(handle())) return false;
  anchor_ = anchor;
  // Without an anchor, pointer moves never close the menu; a click in it, its losing activation or
  // a call of Hide still does.
  anchored_ = !anchor.IsEmpty();
  position_ = position;
  platform::MoveWindow(handle(), ScreenRect());
  const Size picture = background_.GetSize();
  // A picture of another size than the menu is drawn as a nine-grid split at the middle, in place
  // of the mode given to SetBackground. The halves add up to the full size also when it is odd:
  // 121 splits into 60 and 61.
  if (picture != Size{width_, running_y_}) {
    const int w = width_, h = running_y_;
    background_.SetMode({platform::ModeKind::kNineGrid, {w / 2, h / 2, w - w / 2, h - h / 2}});
  }
  platform::ShowWindow(handle(), true);
  platform::InvalidateWindow(handle());
  RunLoop();
  return true;
}

bool VLWebAppMenu::Hide() {
  // The check for visibility makes a repeated Hide harmless: the closing messages are posted once
  // for each showing.
  if (platform::IsWindow(handle()) && visible()) {
    platform::ShowWindow(handle(), false);
    // Hiding alone would not wake a loop that waits in GetMessage; this message does.
    platform::PostMessage(handle(), kMsgMenuClosed, menu_id_);
    platform::PostMessage(owner_, kMsgMenuClosed, menu_id_);
  }
  return true;
}

void VLWebAppMenu::RunLoop() {
  // Kept in a local, since handle() must not be called once the menu has been destroyed under the
  // loop.
  const WindowHandle self = handle();
  if (!platform::IsWindow(self) || !visible()) return;
  const std::weak_ptr<bool> alive = alive_;
  // The menu holds the pointer until it closes: the owner's controls leave their hover now.
  platform::SendMessage(owner_, platform::kMsgMouseLeave);
  // The message sent above runs the owner's code at once, and that may have destroyed the menu.
  if (alive.expired() || !platform::IsWindow(self)) return;
  if (UiServices* services = UiServices::Get()) services->OnModalLoopStarted();
  bool quit = false;
  {
    platform::NestedLoop nested;
    while (!alive.expired() && platform::IsWindow(self) && platform::IsWindowVisible(self)) {
      Message message;
      if (!platform::GetMessage(message)) {
        quit = true;
        break;
      }
      if (message.window == self && message.id == kMsgMenuClosed) break;
      if (!FilterMessage(message)) platform::DispatchMessage(message);
    }
  }
  if (UiServices* services = UiServices::Get()) services->OnModalLoopEnded();
  // The nested loop has swallowed the quit, so it is posted again for the loop outside.
  if (quit) platform::PostQuitMessage();
}

bool VLWebAppMenu::FilterMessage(const Message& message) {
  if (message.window == handle()) return false;
  switch (message.id) {
    case platform::kMsgMouseMove:
    case platform::kMsgNcMouseMove:
    // The pointer's entering another window, and its wheel there, count as moves.
    case platform::kMsgOtherInput:
      // The pointer may rest on the anchor, the button that opened the menu; anywhere else outside
      // the menu closes it. The message is dropped either way, so other windows do not react to
      // the pointer meanwhile.
      if (anchored_ && !anchor_.Contains(message.cursor)) Hide();
      return true;
    case platform::kMsgMouseLeave:
      // On leaving another window the pointer may have just entered the menu, so the menu's own
      // rectangle is spared too.
      if (anchored_ && !ScreenRect().Contains(message.cursor) &&
          !anchor_.Contains(message.cursor)) {
        Hide();
      }
      return true;
    default:
      return false;
  }
}

std::optional<intptr_t> VLWebAppMenu::ProcessWindowMessage(const Message& message) {
  switch (message.id) {
    case platform::kMsgPaint:
      OnPaint(*reinterpret_cast<const platform::PaintRequest*>(message.lparam));
      return 0;
    case platform::kMsgActivate:
      // Zero means that the window is being deactivated.
      if (message.wparam == 0) Hide();
      return 0;
    case platform::kMsgMouseMove:
      // All items hear of the move, so the one that the pointer has left can drop its hover.
      for (auto& item : items_) item->OnMouseMove(platform::UnpackPoint(message.lparam));
      return 0;
    case platform::kMsgLButtonDown:
    case platform::kMsgLButtonDblClk:
      for (auto& item : items_) item->OnLButtonDown(platform::UnpackPoint(message.lparam));
      return 0;
    case platform::kMsgLButtonUp: {
      const std::weak_ptr<bool> alive = alive_;
      for (auto& item : items_) item->OnLButtonUp(platform::UnpackPoint(message.lparam));
      // A listener may have ended the menu.
      if (!alive.expired()) Hide();
      return 0;
    }
    case platform::kMsgMouseLeave:
      for (auto& item : items_) item->OnMouseLeave();
      if (anchored_ && !anchor_.Contains(platform::GetCursorPos())) Hide();
      return 0;
    default:
      return std::nullopt;
  }
}

void VLWebAppMenu::OnPaint(const platform::PaintRequest& request) {
  CCanvas canvas;
  if (!canvas.CreateFromDC(request.dc)) return;
  const Rect client = platform::GetClientRect(handle());
  // The whole area takes the border colour, and the white fill one pixel further in leaves a frame
  // of it. White also shows wherever the background picture is transparent or absent.
  canvas.FillSolidRect(kBorderColor, client);
  const Rect inside{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
  canvas.FillSolidRect(0xFFFFFFFF, inside);
  canvas.DrawTexture(background_, inside);
  for (auto& item : items_) item->Paint(&canvas);
}

}  // namespace velmo
