#pragma once

// While a frame is in full screen its caption lies beyond the screen. This strip along the top edge
// of the screen stands in for it: a pixel high until the mouse reaches it, then 32 pixels with the
// frame's icon and title, three buttons of its own (leave full screen, minimise, close) and the
// frame's topmost and navigation buttons, which the frame lends it meanwhile. It passes every
// request to the frame.

#include <array>
#include <memory>
#include <string>

#include "platform/window/window.h"
#include "webapp/ui/ctrl_base.h"

namespace velmo {

enum : uint32_t {
  kIdStripMinimize = 1012,
  kIdStripLeaveFullScreen = 1013,
  kIdStripClose = 1015,
};

// The frame's buttons that the strip borrows; any may be null.
struct BorrowedButtons {
  VirtualButton* topmost = nullptr;
  VirtualButton* forward = nullptr;
  VirtualButton* backward = nullptr;
  VirtualButton* refresh = nullptr;
};

class FullScreenTitileWin : public platform::Window {
 public:
  static constexpr int kExpandedHeight = 32;
  static constexpr int kCollapsedHeight = 1;

  FullScreenTitileWin() = default;
  ~FullScreenTitileWin() override;

  // Replaces a strip window that exists.
  WindowHandle Create(WindowHandle owner, const Rect& rect, const BorrowedButtons& buttons);
  void SetIcon(std::u16string_view path);
  void SetTitle(std::u16string_view title);
  void Show(bool visible);
  // Gives the borrowed buttons back to nobody; the frame takes them.
  void Destroy();
  bool expanded() const { return expanded_; }
  // Where the title was drawn last, and where the buttons at the right end begin.
  const Rect& title_rect() const { return title_rect_; }
  int buttons_left() const { return group_left_; }

  std::optional<intptr_t> ProcessWindowMessage(const Message& message) override;

 private:
  void OnCreate();
  void OnPaint(const platform::PaintRequest& request);
  void Expand(bool expanded);
  void CreateButtons();
  void LayoutBorrowed();
  std::array<VirtualButton*, 7> AllButtons() const;

  WindowHandle owner_ = WindowHandle::kNone;
  CTexture background_;
  CCanvas canvas_;
  std::u16string title_;
  std::u16string icon_path_;
  Rect icon_rect_;
  CTexture icon_;
  std::unique_ptr<VirtualButton> leave_;
  std::unique_ptr<VirtualButton> minimize_;
  std::unique_ptr<VirtualButton> close_;
  BorrowedButtons borrowed_;
  bool expanded_ = false;
  int group_left_ = 0;
  Rect title_rect_;
};

}  // namespace velmo
