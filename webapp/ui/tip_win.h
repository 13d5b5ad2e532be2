#pragma once

// A small pop-up with a background picture, a close button and a life time: the bottom bar's
// share tip. It tells its notify window how it ended with kMsgTipEnded (tip id, TipEnd).

#include <memory>

#include "platform/window/window.h"
#include "webapp/ui/ctrl_base.h"

namespace velmo {

enum TipEnd : intptr_t { kTipClosed = 1, kTipTimedOut = 2, kTipClicked = 3 };

class TipWin : public platform::Window {
 public:
  static constexpr Size kSize{196, 97};
  static constexpr uint32_t kLifeTime = 8000;
  static constexpr uint32_t kForever = 0xFFFFFFFF;
  static constexpr uintptr_t kLifeTimer = 0;
  static constexpr uint32_t kCloseButtonId = 0;

  explicit TipWin(uint32_t tip_id);
  ~TipWin() override;

  void set_notify_window(WindowHandle window) { notify_ = window; }
  void set_life_time(uint32_t milliseconds) { life_time_ = milliseconds; }
  // A pop-up owned by `owner` at that place on the screen, shown at once.
  WindowHandle Create(WindowHandle owner, const Rect& screen_rect);
  static Size GetSize() { return kSize; }
  uint32_t tip_id() const { return tip_id_; }
  VirtualButton* close_button() const { return close_button_.get(); }

  std::optional<intptr_t> ProcessWindowMessage(const Message& message) override;

 private:
  void OnCreate();
  void OnPaint(const platform::PaintRequest& request);
  void OnLButtonUp(Point point);
  void Notify(TipEnd end) const;

  uint32_t tip_id_;
  CTexture background_;
  CCanvas canvas_;
  std::unique_ptr<VirtualButton> close_button_;
  bool button_down_ = false;
  WindowHandle notify_ = WindowHandle::kNone;
  uint32_t life_time_ = kLifeTime;
  uint32_t last_click_ = 0;
};

}  // namespace velmo
