#pragma once

// A small skinned drop-down menu: a pop-up window with a column of buttons, shown beside the button
// that opened it. Show runs the menu's own loop and returns once the menu has closed; a click on an
// item reaches the owner as kMsgCommand with the item's id, and kMsgMenuClosed (menu id) tells it
// that the menu went.

#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "webapp/ui/ctrl_base.h"

namespace velmo {

struct WebAppMenuItem {
  uint32_t id = 0;
  TextColor text_color = 0;
  int text_x_offset = 0;
  int icon_x_offset = 0;
  std::u16string icon;
  std::u16string text;
  std::u16string normal_picture;
  std::u16string hover_picture;
  std::u16string pressed_picture;
  VirtualButtonListener* listener = nullptr;
  uint32_t listener_parameter = 0;
};

class VLWebAppMenu : public platform::Window {
 public:
  static constexpr Argb kBorderColor = MakeArgb(255, 0xB6, 0xB6, 0xB6);

  // `size`: the menu's width and the height of an item.
  VLWebAppMenu(WindowHandle owner, uint32_t menu_id, Size size);
  ~VLWebAppMenu() override;

  // False when the window exists already.
  bool Create();
  bool SetBackground(std::u16string_view path, const platform::TextureMode& mode);
  void SetFont(const Font& font) { font_ = font; }
  // Below the items so far. False when a picture cannot be read.
  bool AppendItem(const WebAppMenuItem& item);
  bool AddItemAt(const WebAppMenuItem& item, int y);

  // At a screen point, beside the anchor (on the screen; empty for none). Returns once the menu
  // has closed; false without a window.
  bool Show(Point position, const Rect& anchor);
  bool Hide();

  Size size() const { return {width_, running_y_}; }
  const std::vector<std::unique_ptr<VirtualButton>>& items() const { return items_; }
  bool visible() const;

  std::optional<intptr_t> ProcessWindowMessage(const Message& message) override;

 private:
  void RunLoop();
  // True when the message is dropped.
  bool FilterMessage(const Message& message);
  void OnPaint(const platform::PaintRequest& request);
  Rect ScreenRect() const;

  int width_;
  int item_height_;
  std::vector<std::unique_ptr<VirtualButton>> items_;
  int running_y_ = 1;
  WindowHandle owner_;
  Point position_;
  Rect anchor_;
  bool anchored_ = true;
  CTexture background_;
  Font font_;
  uint32_t menu_id_;
  int item_width_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmo
