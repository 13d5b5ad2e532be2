#include "webapp/ui/loading_ctrl.h"

#include <map>
#include <utility>

#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "webapp/common/folders.h"
#include "webapp/common/text_helpers.h"
#include "webapp/ui/ui_helpers.h"

namespace velmo {
namespace {

using TimerKey = std::pair<WindowHandle, uintptr_t>;

std::map<TimerKey, LoadingCtrl*>& Timers() {
  static std::map<TimerKey, LoadingCtrl*> timers;
  return timers;
}

// A text longer than its box is cut there.
constexpr uint32_t kTextFormat =
    platform::kTextVCenter | platform::kTextNoPrefix | platform::kTextEndEllipsis;

}  // namespace

LoadingCtrl::LoadingCtrl(WindowHandle parent, int width, int height, int owner_value)
    : parent_(parent),
      width_(width),
      height_(height),
      font_(CreateUiFont()),
      owner_value_(owner_value) {}

LoadingCtrl::~LoadingCtrl() {
  if (!has_timer_) return;
  platform::KillTimer(parent_, timer_id_);
  const auto found = Timers().find({parent_, timer_id_});
  if (found != Timers().end() && found->second == this) Timers().erase(found);
}

bool LoadingCtrl::DispatchTimer(WindowHandle window, uintptr_t timer_id) {
  const auto found = Timers().find({window, timer_id});
  if (found == Timers().end()) return false;
  found->second->NextFrame();
  return true;
}

void LoadingCtrl::SetPosition(int x, int y) {
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  Layout();
}

void LoadingCtrl::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  Layout();
}

void LoadingCtrl::SetFont(const Font& font) { font_ = font; }

void LoadingCtrl::SetStyle(int frame_set) {
  if (frame_set == frame_set_) return;
  frame_set_ = frame_set;
  for (CTexture& frame : frames_) frame.Release();
  tried_.fill(false);
}

void LoadingCtrl::SetText(const char16_t* text, int style) {
  if (!text) return;
  text_ = text;
  text_style_ = style;
  Layout();
  if (platform::IsWindow(parent_)) platform::InvalidateRect(parent_, text_rect_);
}

void LoadingCtrl::SetRunning(uintptr_t timer_id, bool on) {
  if (has_timer_) {
    platform::KillTimer(parent_, timer_id_);
    const auto found = Timers().find({parent_, timer_id_});
    if (found != Timers().end() && found->second == this) Timers().erase(found);
  }
  timer_id_ = timer_id;
  has_timer_ = on;
  stopped_ = !on;
  if (!on) {
    platform::KillTimer(parent_, timer_id);
    InvalidateParts();
    return;
  }
  Timers()[{parent_, timer_id}] = this;
  platform::KillTimer(parent_, timer_id);
  platform::SetTimer(parent_, timer_id, kFrameInterval);
  CurrentFrame();
  Layout();
}

CTexture& LoadingCtrl::CurrentFrame() {
  CTexture& frame = frames_[frame_index_];
  if (frame.empty() && !tried_[frame_index_]) {
    // A missing file is tried once; the animation then shows nothing for that frame.
    tried_[frame_index_] = true;
    const std::u16string folder =
        frame_set_ == kLargeFrames ? u"loading\\" : u"loading\\loading_20X20\\";
    frame.LoadFromFile(GetResPath(folder + NumberToWide(frame_index_ + 1) + u".png"));
  }
  return frame;
}

void LoadingCtrl::NextFrame() {
  frame_index_ = (frame_index_ + 1) % kFrameCount;
  CurrentFrame();
  if (platform::IsWindow(parent_)) platform::InvalidateRect(parent_, frame_rect_);
}

void LoadingCtrl::Layout() {
  const Rect client = platform::GetClientRect(parent_);
  if (x_ != 0 || y_ != 0) {
    box_rect_ = {x_, y_, x_ + width_, y_ + height_};
  } else {
    const bool fits = client.width() >= width_ && height_ < client.height();
    const int left = fits ? (client.width() - width_) / 2 : 0;
    const int top = (client.height() - height_) / 2;
    box_rect_ = {left, top, left + width_, top + height_};
  }

  const Size frame = CurrentFrame().GetSize();
  const int frame_left = text_style_ == kTextBelow
                             ? box_rect_.left + (box_rect_.width() - frame.width) / 2
                             : box_rect_.left;
  const int frame_top = box_rect_.top + (box_rect_.height() - frame.height) / 2;
  frame_rect_ = Rect::At({frame_left, frame_top}, frame);

  text_rect_ = {};
  if (text_.empty()) return;
  const Size text = MeasureUiText(text_, &font_);
  int left = 0, top = 0;
  if (text_style_ == kTextBelow) {
    left = box_rect_.left + (box_rect_.width() - text.width) / 2;
    top = frame_rect_.bottom + 6;
  } else {
    left = frame_rect_.right + 5;
    top = frame.height >= text.height ? frame_rect_.top + (frame.height - text.height) / 2
                                      : frame_rect_.top - (text.height - frame.height) / 2;
  }
  text_rect_ = {left, top, box_rect_.right, top + text.height};
}

void LoadingCtrl::Draw(CCanvas* canvas) {
  if (stopped_ || !canvas || !canvas->GetDC()) return;
  canvas->DrawTexture(CurrentFrame(), frame_rect_);
  if (text_.empty()) return;
  Rect rect = text_rect_;
  DrawCanvasText(canvas, text_, rect, &font_, text_color_, kTextFormat);
}

void LoadingCtrl::InvalidateParts() const {
  if (!platform::IsWindow(parent_)) return;
  platform::InvalidateRect(parent_, frame_rect_);
  platform::InvalidateRect(parent_, text_rect_);
}

}  // namespace velmo
