#pragma once

// The base of every skinned top-level window: a frameless window whose whole surface is painted
// on one canvas, with a nine-grid background, a caption band with a centred icon and title, up to
// five system buttons, and whatever the derived class draws in DrawClient. Its shape is cut from
// the background picture's corners; the caption and the resize borders come from its own hit
// testing. It can also run a modal loop of its own.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"
#include "webapp/ui/ctrl_base.h"

namespace velmo {

// Ids of the system buttons, which are also their commands.
enum : uint32_t {
  kIdMinimize = 1000,
  kIdMaximize = 1001,
  kIdClose = 1003,
  kIdTopmost = 1004,
  kIdFullScreen = 1018,
};

class CVLStandardWin : public platform::Window {
 public:
  static constexpr int kCaptionHeight = 32;
  static constexpr int kBorder = 5;
  static constexpr Size kMinTrackSize{235, 100};
  static constexpr Size kDefaultSize{800, 600};
  static constexpr std::u16string_view kDefaultTitle = u"Velmo应用";

  CVLStandardWin();
  // Destroys the window, without any further call to the derived class.
  ~CVLStandardWin() override;

  // Hidden until shown, centred over a visible owner or else on the work area. kNone on failure.
  WindowHandle Create(WindowHandle owner);
  void Destroy();

  bool SetTitle(std::u16string_view title);
  const std::u16string& title() const { return title_; }
  // False when no icon could be made of the picture.
  bool SetSmallIcon(std::u16string_view path);
  bool SetBigIcon(std::u16string_view path);
  const std::u16string& small_icon_path() const { return small_icon_path_; }
  // Before Create; empty is the default picture.
  void SetBackground(std::u16string_view path) { background_path_ = path; }

  // Without a window these store the size for Create.
  bool ResizeWindow(int width, int height);
  // The window is 4 wider, and the caption's height taller.
  bool SetClientSize(int width, int height);
  Size window_size() const { return window_size_; }

  // Set before Create, where the maximise flag also decides whether the window can be maximised. On
  // a window they add a missing button, or hide one that is no longer wanted.
  bool ShowMaxButton(bool show);
  bool ShowMinButton(bool show);
  bool ShowTopmostButton(bool show);
  bool ShowFullScreenButton(bool show);
  bool SetFixedSize(bool fixed);

  // The registry of controls by id, which does not own them.
  bool SetControl(uint32_t id, VLCtrlBase* control);
  // True for any out pointer but null; left alone when the id is not registered.
  bool GetControl(uint32_t id, VLCtrlBase** control) const;
  bool HitTestControls(Point point) const;

  // Shows the window and disables the owner until the window is closed or destroyed, the object
  // deleted, or a quit message arrives (which is posted again). Loops nest. False for no owner.
  bool DoModal(WindowHandle owner, bool center = true);
  bool in_modal_loop() const { return modal_ != nullptr; }

  void PostMaximize() const;
  void PostRestore() const;

  bool SetSavedRect(const Rect& rect);
  bool GetSavedRect(Rect* rect) const;
  bool full_screen() const { return full_screen_; }

  const Rect& client_rect() const { return client_rect_; }
  // The free caption, where the title goes: from caption_left() to caption_width().
  int caption_width() const { return caption_width_; }
  int caption_left() const { return caption_left_; }
  // Where the title was drawn last.
  const Rect& title_rect() const { return title_rect_; }

  VirtualButton* max_button() const { return max_button_.get(); }
  VirtualButton* topmost_button() const { return topmost_button_.get(); }
  bool topmost_button_shown() const { return show_topmost_; }
  bool max_button_shown() const { return show_max_; }

  std::optional<intptr_t> ProcessWindowMessage(const Message& message) override;

  // What a modal loop does with each message; false when the message ends the loop.
  static bool FilterModalMessage(const Message& message);

 protected:
  virtual void DrawClient(CCanvas* canvas, const Rect& paint_rect) = 0;
  // True when the message was taken before dispatch.
  virtual bool PreTranslateMessage(const Message&) { return false; }

  void set_full_screen(bool on) { full_screen_ = on; }
  void set_caption_width(int width) { caption_width_ = width; }
  // Where the derived window's own controls at the caption's left end.
  void set_caption_left(int left) { caption_left_ = left; }
  CCanvas& canvas() { return canvas_; }
  VitualWindow* system_button(uint32_t id) const;

  int OnCreate();
  void OnSize(const Message& message);
  void OnPaint(const platform::PaintRequest& request);
  std::optional<intptr_t> OnNcHitTest(Point screen) const;
  bool OnCommand(uint32_t id);
  void OnNcLButtonDblClk(Point screen);
  void LayoutSysButtons();
  void CreateSysButtons();
  void UpdateSysButtons();
  void PlaceSysButtons();

 private:
  struct ModalLoop;

  bool SetIcon(std::u16string_view path, platform::IconSize size);
  void BuildCornerRegions();
  void DrawBackground(CCanvas* canvas);
  void DrawCaption(CCanvas* canvas);
  void DrawTitle(CCanvas* canvas);
  void CenterOver(WindowHandle owner);
  std::unique_ptr<VirtualButton> MakeSysButton(uint32_t id, bool toggle);

  std::map<uint32_t, VLCtrlBase*> controls_;
  std::u16string small_icon_path_;
  std::u16string background_path_;
  std::u16string title_;
  std::u16string big_icon_path_;
  std::unique_ptr<VirtualButton> max_button_;
  std::unique_ptr<VirtualButton> min_button_;
  std::unique_ptr<VirtualButton> close_button_;
  std::unique_ptr<VirtualButton> topmost_button_;
  std::unique_ptr<VirtualButton> full_screen_button_;
  Rect client_rect_;
  CTexture background_;
  CTexture caption_icon_;
  CTexture caption_centre_;
  Size window_size_;
  Size client_size_;
  Rect close_rect_, max_rect_, min_rect_, full_screen_rect_, topmost_rect_;
  Rect title_rect_, caption_icon_rect_;
  int caption_width_ = 0;
  int caption_left_ = 0;
  bool topmost_fits_ = true;  // A narrow window has no room for it beside the caption's left end.
  Rect saved_rect_;
  bool show_close_ = true;
  bool show_min_ = true;
  bool show_max_ = true;
  bool show_topmost_ = false;
  bool show_full_screen_ = false;
  bool fixed_size_ = false;
  bool full_screen_ = false;
  CCanvas canvas_;
  ModalLoop* modal_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmo
