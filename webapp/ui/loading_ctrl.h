#pragma once

// A spinner of eight frames with an optional text, drawn on its parent's canvas and turned by a
// timer of the parent, 100 ms a frame. The parent's timer messages reach it through DispatchTimer,
// which finds the animation by window and timer id, so animations of different windows never take
// each other's ticks.

#include <array>
#include <cstdint>
#include <string>

#include "webapp/ui/texture.h"

namespace velmo {

class LoadingCtrl {
 public:
  static constexpr uint32_t kFrameInterval = 100;
  static constexpr int kFrameCount = 8;

  enum TextStyle : int { kTextBelow = 1, kTextRight = 3 };
  enum FrameSet : int { kSmallFrames = 1, kLargeFrames = 2 };

  LoadingCtrl(WindowHandle parent, int width, int height, int owner_value);
  LoadingCtrl(const LoadingCtrl&) = delete;
  LoadingCtrl& operator=(const LoadingCtrl&) = delete;
  // Stops its timer.
  virtual ~LoadingCtrl();

  // True when the tick belonged to an animation, which has then moved on.
  static bool DispatchTimer(WindowHandle window, uintptr_t timer_id);

  // (0, 0) centres the box in the parent's client area.
  void SetPosition(int x, int y);
  void SetSize(int width, int height);
  void SetFont(const Font& font);
  // Null is ignored.
  void SetText(const char16_t* text, int style);
  // Another frame set drops the frames read so far.
  void SetStyle(int frame_set);
  // Replaces the timer it ran on, if any.
  void SetRunning(uintptr_t timer_id, bool on);
  void Layout();
  void Draw(CCanvas* canvas);

  bool running() const { return !stopped_; }
  int frame_index() const { return frame_index_; }
  int owner_value() const { return owner_value_; }
  const Rect& frame_rect() const { return frame_rect_; }
  const Rect& text_rect() const { return text_rect_; }
  const Rect& box_rect() const { return box_rect_; }
  const std::u16string& text() const { return text_; }

 private:
  void NextFrame();
  CTexture& CurrentFrame();
  void InvalidateParts() const;

  WindowHandle parent_;
  std::array<CTexture, kFrameCount> frames_;
  std::array<bool, kFrameCount> tried_{};
  uintptr_t timer_id_ = 0;
  bool has_timer_ = false;
  int frame_index_ = 0;
  std::u16string text_;
  Rect frame_rect_;
  Rect text_rect_;
  Rect box_rect_;
  int width_;
  int height_;
  int x_ = 0;
  int y_ = 0;
  Font font_;
  int text_style_ = kTextRight;
  int frame_set_ = kSmallFrames;
  int owner_value_;
  TextColor text_color_ = 0x333333;
  bool stopped_ = true;
};

}  // namespace velmo
