#pragma once

// Windowless controls: an object that owns a rectangle of its parent window's client area, a
// state with pictures and colours for each state, and a tooltip. The parent offers it every mouse
// message and asks it to paint itself on the parent's canvas. Mouse handlers never take a message,
// so every control, and then the window, sees each one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "webapp/ui/texture.h"

namespace velmo {

enum CtrlState : int {
  kStateNormal = 0,
  kStateHover = 1,
  kStatePressed = 2,
  kStateDisabled = 3,
};
inline constexpr int kStateCount = 4;

class VLCtrlBase {
 public:
  VLCtrlBase(uint32_t id, WindowHandle parent);
  VLCtrlBase(const VLCtrlBase&) = delete;
  VLCtrlBase& operator=(const VLCtrlBase&) = delete;
  // Removes the tooltip.
  virtual ~VLCtrlBase();

  // Called by the creator right after construction.
  virtual void Init() {}
  virtual void Draw(DeviceContext dc, CCanvas* canvas) = 0;
  virtual bool OnStateChanged(int new_state, int old_state) = 0;

  // True when the control took the message; `result` is then the answer.
  virtual bool ProcessWindowMessage(const Message& message, intptr_t& result);

  uint32_t id() const { return id_; }
  WindowHandle parent() const { return parent_; }
  const Rect& rect() const { return rect_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int state() const { return state_; }
  bool hidden() const { return hidden_; }
  const std::u16string& tooltip() const { return tooltip_; }

  void SetRect(const Rect& rect);
  void SetState(int state);
  // False for a state above 3. An empty path deletes the state's picture.
  bool SetStateImage(int state, std::u16string_view path);
  // Deletes the state's picture. A colour with alpha 0 paints nothing.
  bool SetStateColor(int state, Argb color);
  void SetToolTip(std::u16string_view text);
  bool SetParentWindow(WindowHandle parent);
  // Keeps the tooltip's text. Either way the parent is asked to lay out again.
  bool SetHidden(bool hidden);
  void Invalidate(const Rect& rect) const;
  void Invalidate() const { Invalidate(rect_); }

  // The state's colour, then whatever Draw adds. Nothing while hidden.
  void Paint(CCanvas* canvas);

  // What the message map does with each message, for containers that route clicks themselves.
  void OnMouseMove(Point point);
  void OnLButtonDown(Point point);
  void OnLButtonUp(Point point);
  virtual void OnMouseLeave() {}

  // Where a mouse message happened, in the parent's client area.
  static Point GetMessagePoint(const Message& message);

 protected:
  const CTexture& state_texture(int state) const { return state_textures_[state]; }
  CTexture& state_texture(int state) { return state_textures_[state]; }

 private:
  void AddToolTip() const;
  void RemoveToolTip() const;
  void UpdateToolTipForState();

  WindowHandle parent_;
  Rect rect_;
  int width_ = 0;
  int height_ = 0;
  std::u16string tooltip_;
  uint32_t id_;
  bool hidden_ = false;
  std::array<CTexture, kStateCount> state_textures_;
  std::array<Argb, kStateCount> state_colors_{};
  int state_ = kStateNormal;
  // From a press until the pointer leaves: the tooltip keeps its text but does not show.
  bool tooltip_suppressed_ = false;
};

// A control with a text.
class VitualWindow : public VLCtrlBase {
 public:
  using VLCtrlBase::VLCtrlBase;

  void SetTextColor(TextColor color, int state);

  // Set by the creators directly.
  std::optional<Font> font;
  std::array<TextColor, kStateCount> text_colors{};
  std::u16string text;
  int text_x_offset = -1;  // -1 centres a text that has no icon beside it.
  int icon_x_offset = 0;
  int right_text_margin = 0;
};

// Receives a button's clicks in place of its notify window.
class VirtualButtonListener {
 public:
  virtual void OnButtonNotify(WindowHandle parent, MessageId message, uint32_t button_id,
                              uint32_t parameter) = 0;

 protected:
  ~VirtualButtonListener() = default;
};

// A button: a release inside after a press inside is a click, which posts kMsgCommand (id, checked)
// to the notify window, or calls the listener. Clicks within 200 ms of the one before are dropped.
class VirtualButton : public VitualWindow {
 public:
  static constexpr uint32_t kClickInterval = 200;

  // Without a notify window the parent is told.
  VirtualButton(uint32_t id, WindowHandle parent, WindowHandle notify = WindowHandle::kNone);

  void Draw(DeviceContext dc, CCanvas* canvas) override;
  bool OnStateChanged(int new_state, int old_state) override;
  bool ProcessWindowMessage(const Message& message, intptr_t& result) override;
  void OnMouseLeave() override;

  // False when `checked` is above 1. An empty path deletes the icon.
  bool SetIcon(std::u16string_view path, int state, int checked = 0);
  bool SetToolTipText(std::u16string_view text, int checked = 0);
  // False unless a toggle button and 0 or 1.
  bool SetChecked(int checked);
  int checked() const { return checked_; }

  void SetToggle(bool toggle) { toggle_ = toggle; }
  bool toggle() const { return toggle_; }
  void SetListener(VirtualButtonListener* listener, uint32_t parameter);
  WindowHandle notify_window() const { return notify_; }

  void StartTiming();
  // Whole seconds since StartTiming, which it ends. False when not timing.
  bool GetElapsedSeconds(uint16_t& seconds);

 private:
  const CTexture& IconFor(int state) const;

  std::array<CTexture, 8> icons_;  // By state + 4 x checked.
  std::array<std::u16string, 2> tooltips_;
  WindowHandle notify_;
  uint32_t last_click_ = 0;
  bool toggle_ = false;
  int checked_ = 0;
  uint32_t timing_start_ = 0;
  bool timing_ = false;
  VirtualButtonListener* listener_ = nullptr;
  uint32_t listener_parameter_ = 0;
};

}  // namespace velmo
