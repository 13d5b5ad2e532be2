#pragma once

// The panel that the frame draws in place of a page that could not be loaded: an icon, a bold
// title, a hint and a retry button, which sends kMsgCommand (kIdRetry) to the frame.

#include <memory>
#include <string>

#include "webapp/ui/ctrl_base.h"

namespace velmo {

inline constexpr uint32_t kIdRetry = 1029;

class FailCtrl {
 public:
  explicit FailCtrl(WindowHandle parent);
  virtual ~FailCtrl();
  FailCtrl(const FailCtrl&) = delete;
  FailCtrl& operator=(const FailCtrl&) = delete;

  // An empty icon path keeps the icon.
  bool Init(std::u16string_view icon_path, std::u16string_view title, std::u16string_view hint,
            const Rect& panel);
  bool Layout(const Rect& panel);
  void Draw(CCanvas* canvas);
  int OnLButtonDown(Point point);
  int OnLButtonUp(Point point);
  // The frame hands it mouse moves too, so that the button shows where the pointer is.
  void OnMouseMove(Point point);

  VirtualButton* retry_button() const { return retry_button_.get(); }
  const Rect& panel_rect() const { return panel_; }
  const Rect& title_rect() const { return title_rect_; }
  const Rect& hint_rect() const { return hint_rect_; }
  const Rect& icon_rect() const { return icon_rect_; }
  const Rect& button_rect() const { return button_rect_; }

 private:
  void CreateRetryButton();

  WindowHandle parent_;
  CTexture icon_;
  std::u16string title_;
  std::u16string hint_;
  std::unique_ptr<VirtualButton> retry_button_;
  Rect panel_;
  Rect title_rect_, hint_rect_, icon_rect_, button_rect_;
};

}  // namespace velmo
