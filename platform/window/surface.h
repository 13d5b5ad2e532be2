#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/window_node.h"

namespace velmo::platform {

// A window on the screen: a client area, and for a window that is no child the toolkit window
// around it. Private to this layer.
//
// The layer keeps each window's place itself, so what MoveWindow set is what GetWindowRect gives at
// once; the window manager's answers update it later.
class Surface : public WindowNode {
 public:
  // Null without a display, or for a child without a parent on the screen.
  static std::shared_ptr<Surface> Make(const WindowOptions& options);

  Surface(const WindowOptions& options, GtkWidget* parent_area);
  ~Surface() override;

  // Sends what follows kMsgCreate: the first kMsgSize and kMsgMove, and shows the window.
  void FinishCreating(bool visible);

  GtkWidget* area() const { return area_; }
  // Null for a child.
  GtkWindow* toplevel() const { return toplevel_; }
  GtkWidget* hosted() const { return hosted_; }
  bool layered() const { return layered_; }

  // For a child, in the parent's client area; otherwise the client area on the screen.
  const Rect& rect() const { return rect_; }
  Rect GetScreenRect() const;
  void Move(const Rect& rect);

  void Show(bool visible);
  bool visible() const { return visible_; }
  bool IsVisible() const;  // Its parents too.

  void Enable(bool enabled);
  bool enabled() const { return enabled_; }
  // Its parents too: whether it may get input.
  bool IsEnabled() const;

  void Reparent(const std::shared_ptr<Surface>& parent);
  void Host(GtkWidget* widget);
  void Focus();

  bool maximized() const { return (state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0; }
  bool minimized() const { return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0; }
  bool full_screen() const { return full_screen_; }
  void EnterFullScreen(const Margins& hidden);
  void LeaveFullScreen();

  void SetTitle(std::u16string_view title);
  void SetIcon(bool big, GObjectPtr<GdkPixbuf> picture);
  void SetCutOuts(std::vector<Rect> cut_outs);
  void Invalidate(const Rect& rect);

  struct ToolTip {
    const void* tool = nullptr;
    Rect rect;
    std::string text;
  };
  std::vector<ToolTip>& tool_tips() { return tool_tips_; }

  // The window of this top-level window that has the keyboard.
  WindowHandle focus() const { return focus_; }
  void set_focus(WindowHandle focus) { focus_ = focus; }

  // Pop-ups cannot take the keyboard from the window manager, so the layer tells one that it has
  // lost the user's attention when the user turns to another window.
  bool holds_attention() const { return holds_attention_; }
  void LoseAttention();

 protected:
  intptr_t HandleByDefault(const Message& message) override;
  void OnDestroyed() override;

 private:
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cairo, void* data);
  static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, void* data);
  static gboolean OnMapped(GtkWidget* widget, GdkEvent* event, void* data);
  static gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* event, void* data);
  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, void* data);
  static void OnActiveChanged(GObject* object, GParamSpec* property, void* data);
  static void OnFocusWidget(GtkWindow* window, GtkWidget* widget, void* data);

  void CreateToplevel(const WindowOptions& options);
  void Paint(cairo_t* cairo);
  void PaintLayeredWithoutCompositor(cairo_t* cairo);
  // `move` false asks only for the size, where the window stays where it is.
  void SetGeometry(const Rect& rect, bool move = true);
  // Takes the place that the toolkit window has on the screen, and tells the window if it changed,
  // once the window manager has said all that it has to say of it.
  void TakePlace(const Rect& shown);
  void TakePlaceNow(const Rect& shown);
  void DropPendingPlace();
  static gboolean OnPlaceSettled(void* data);
  // Tells the window that its place went from `old` to `now`.
  void TellPlaceChanged(const Rect& old, const Rect& now);
  // kMsgSize with the state and the size that the window has now, once for each change of them.
  void TellSize();
  void AwaitPlace();
  void StopAwaitingPlace();
  static gboolean OnPlaceDeadline(void* data);
  void ApplyMinimumSize();
  void ApplyShape();
  void BeginDrag(const Message& message);
  void CarryOut(uintptr_t command);
  SizeKind size_kind() const;
  void* data() const { return GUINT_TO_POINTER(static_cast<uint32_t>(handle())); }

  GtkWindow* toplevel_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkWidget* hosted_ = nullptr;
  bool layered_ = false;
  Rect rect_;
  bool visible_ = false;
  bool enabled_ = true;
  bool holds_attention_ = false;
  GdkWindowState state_ = GdkWindowState{};
  WindowHandle focus_ = WindowHandle::kNone;
  // The state and size of the last kMsgSize.
  std::optional<std::pair<SizeKind, Size>> told_size_;
  guint place_deadline_ = 0;
  // The last place that the window manager told, until it has said all.
  std::optional<Rect> pending_place_;
  guint place_settle_ = 0;
  std::vector<Rect> cut_outs_;
  std::vector<ToolTip> tool_tips_;
  GObjectPtr<GdkPixbuf> small_icon_;
  GObjectPtr<GdkPixbuf> big_icon_;
  // What a layered window painted last, when there is no compositor to blend it.
  Owned<cairo_region_t, cairo_region_destroy> opaque_part_;

  bool full_screen_ = false;
  Margins overhang_;
  Rect rect_before_full_screen_;
  bool maximized_before_full_screen_ = false;
};

// The limits of the display server: X11 keeps coordinates and sizes in 16 bits, and cairo's images
// are no larger either.
Rect KeepWithinDisplayLimits(const Rect& rect);

}  // namespace velmo::platform
