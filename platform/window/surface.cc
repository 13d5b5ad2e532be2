#include "platform/window/surface.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/base/text.h"
#include "platform/window/activation.h"
#include "platform/window/client_area.h"
#include "platform/window/message_loop.h"
#include "platform/window/message_queue.h"
#include "platform/window/native_shape.h"
#include "platform/window/screen_visual.h"
#include "platform/window/toolkit_event.h"

namespace velmo::platform {
namespace {

constexpr int kLargestCoordinate = 32767;
// How long a new state waits for the place that the window manager gives with it.
constexpr guint kPlaceDeadlineMs = 300;
// How long a place from the window manager waits for the others of the same change: some window
// managers maximise and restore one direction at a time, and tell each.
constexpr guint kPlaceSettleMs = 40;
// The toolkit refuses a top-level window without a pixel.
constexpr int kSmallestToplevelSide = 1;

WindowHandle HandleOf(void* data) { return WindowHandle{GPOINTER_TO_UINT(data)}; }

std::shared_ptr<Surface> SurfaceOf(void* data) { return WindowNode::Find<Surface>(HandleOf(data)); }

bool IsInputMessage(MessageId id) { return id >= kMsgKeyDown && id <= kMsgOtherInput; }

Owned<cairo_region_t, cairo_region_destroy> RegionWithout(Size size, const std::vector<Rect>& out) {
  const cairo_rectangle_int_t whole{0, 0, size.width, size.height};
  Owned<cairo_region_t, cairo_region_destroy> region(cairo_region_create_rectangle(&whole));
  for (const Rect& rect : out) {
    const cairo_rectangle_int_t cut{rect.left, rect.top, rect.width(), rect.height()};
    cairo_region_subtract_rectangle(region.get(), &cut);
  }
  return region;
}

GdkWindowEdge EdgeOf(intptr_t area) {
  switch (area) {
    case kHitLeft:
      return GDK_WINDOW_EDGE_WEST;
    case kHitRight:
      return GDK_WINDOW_EDGE_EAST;
    case kHitTop:
      return GDK_WINDOW_EDGE_NORTH;
    case kHitTopLeft:
      return GDK_WINDOW_EDGE_NORTH_WEST;
    case kHitTopRight:
      return GDK_WINDOW_EDGE_NORTH_EAST;
    case kHitBottom:
      return GDK_WINDOW_EDGE_SOUTH;
    case kHitBottomLeft:
      return GDK_WINDOW_EDGE_SOUTH_WEST;
    default:
      return GDK_WINDOW_EDGE_SOUTH_EAST;
  }
}

// Whether the button of this press is down on the display now.
bool IsButtonStillDown(GdkEvent* press, guint button) {
  GdkWindow* window = gdk_event_get_window(press);
  GdkDevice* device = gdk_event_get_device(press);
  if (!window || !device || button < 1 || button > 5) return false;
  GdkModifierType state{};
  gdk_window_get_device_position(window, device, nullptr, nullptr, &state);
  return (state & (GDK_BUTTON1_MASK << (button - 1))) != 0;
}

}  // namespace

Rect KeepWithinDisplayLimits(const Rect& rect) {
  const auto clamp = [](int64_t value, int64_t low) {
    return static_cast<int>(std::clamp<int64_t>(value, low, kLargestCoordinate));
  };
  const int left = clamp(rect.left, -kLargestCoordinate);
  const int top = clamp(rect.top, -kLargestCoordinate);
  const int width = clamp(int64_t{rect.right} - rect.left, 0);
  const int height = clamp(int64_t{rect.bottom} - rect.top, 0);
  return Rect::At({left, top}, {width, height});
}

std::shared_ptr<Surface> Surface::Make(const WindowOptions& options) {
  if (!gdk_display_get_default()) return nullptr;
  GtkWidget* parent_area = nullptr;
  if (options.kind == WindowKind::kChild) {
    const auto parent = Find<Surface>(options.parent);
    if (!parent) return nullptr;
    parent_area = parent->area();
  }
  return std::make_shared<Surface>(options, parent_area);
}

Surface::Surface(const WindowOptions& options, GtkWidget* parent_area)
    : WindowNode(options), area_(NewClientArea(handle())), layered_(options.layered) {
  rect_ = KeepWithinDisplayLimits(options.rect);
  g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), data());
  if (parent_area) {
    PlaceInClientArea(parent_area, area_, rect_);
  } else {
    CreateToplevel(options);
  }
}

Surface::~Surface() = default;

void Surface::CreateToplevel(const WindowOptions& options) {
  const bool popup = options.kind == WindowKind::kPopup;
  toplevel_ = GTK_WINDOW(gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL));
  gtk_window_set_decorated(toplevel_, FALSE);
  gtk_window_set_resizable(toplevel_, options.resizable);
  gtk_window_set_role(toplevel_, options.class_name);
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(toplevel_));
  GdkVisual* blended =
      layered_ && gdk_screen_is_composited(screen) ? gdk_screen_get_rgba_visual(screen) : nullptr;
  if (blended) {
    gtk_widget_set_visual(GTK_WIDGET(toplevel_), blended);
  } else {
    UseScreenVisual(GTK_WIDGET(toplevel_));
  }
  if (layered_) gtk_widget_set_app_paintable(GTK_WIDGET(toplevel_), TRUE);
  if (const auto owner = Find<Surface>(options.parent); owner && owner->toplevel_) {
    gtk_window_set_transient_for(toplevel_, owner->toplevel_);
  }
  gtk_container_add(GTK_CONTAINER(toplevel_), area_);
  gtk_widget_show(area_);
  if (!options.maximizable) {
    gtk_widget_realize(GTK_WIDGET(toplevel_));
    gdk_window_set_functions(gtk_widget_get_window(GTK_WIDGET(toplevel_)),
                             static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_RESIZE |
                                                        GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE));
  }
  g_signal_connect(toplevel_, "configure-event", G_CALLBACK(OnConfigure), data());
  g_signal_connect(toplevel_, "map-event", G_CALLBACK(OnMapped), data());
  g_signal_connect(toplevel_, "window-state-event", G_CALLBACK(OnWindowState), data());
  g_signal_connect(toplevel_, "delete-event", G_CALLBACK(OnDelete), data());
  g_signal_connect(toplevel_, "notify::is-active", G_CALLBACK(OnActiveChanged), data());
  g_signal_connect(toplevel_, "set-focus", G_CALLBACK(OnFocusWidget), data());
  SetGeometry(rect_);
}

void Surface::FinishCreating(bool visible) {
  ApplyMinimumSize();
  TellSize();
  if (alive()) Send(kMsgMove, 0, PackPoint(rect_.left, rect_.top));
  if (alive() && visible) Show(true);
}

void Surface::OnDestroyed() {
  StopAwaitingPlace();
  DropPendingPlace();
  g_signal_handlers_disconnect_by_data(area_, data());
  if (toplevel_) {
    g_signal_handlers_disconnect_by_data(toplevel_, data());
    gtk_widget_destroy(GTK_WIDGET(std::exchange(toplevel_, nullptr)));
  } else {
    gtk_widget_destroy(area_);
  }
  area_ = nullptr;
  hosted_ = nullptr;
  NoteAttentionChanged();
}

Rect Surface::GetScreenRect() const {
  if (kind() != WindowKind::kChild) return rect_;
  const auto parent = Find<Surface>(this->parent());
  if (!parent) return rect_;
  const Rect outer = parent->GetScreenRect();
  return rect_.Offset(outer.left, outer.top);
}

void Surface::SetGeometry(const Rect& rect, bool move) {
  if (!toplevel_) {
    if (const auto parent = Find<Surface>(this->parent())) {
      PlaceInClientArea(parent->area(), area_, rect);
    }
    return;
  }
  SetClientAreaSize(area_, rect.size());
  if (full_screen_) return;
  // The window manager answers a move with a configure event of the size that the window has at
  // that moment. Beside a resize asked for at once, that event comes after the new size has been
  // told and takes it back, or even last, leaving the window larger than what it was laid out for.
  if (move) gtk_window_move(toplevel_, rect.left, rect.top);
  gtk_window_resize(toplevel_, std::max(rect.width(), kSmallestToplevelSide),
                    std::max(rect.height(), kSmallestToplevelSide));
}

void Surface::Move(const Rect& requested) {
  Rect rect = KeepWithinDisplayLimits(requested);
  if (toplevel_) {
    rect.right = std::max(rect.right, rect.left + kSmallestToplevelSide);
    rect.bottom = std::max(rect.bottom, rect.top + kSmallestToplevelSide);
  }
  if (full_screen_) {
    // The place to come back to; the window stays on the monitor until then.
    rect_before_full_screen_ = rect;
    return;
  }
  // What the window manager said before this is out of date.
  DropPendingPlace();
  const Rect old = std::exchange(rect_, rect);
  SetGeometry(rect_, /*move=*/old.origin() != rect_.origin());
  TellPlaceChanged(old, rect_);
}

void Surface::TellPlaceChanged(const Rect& old, const Rect& now) {
  if (old.origin() != now.origin()) Send(kMsgMove, 0, PackPoint(now.left, now.top));
  if (alive() && old.size() != now.size()) ApplyShape();
  if (alive()) TellSize();
}

void Surface::TellSize() {
  StopAwaitingPlace();
  const Size size = rect_.size();
  if (told_size_ && told_size_->first == size_kind() && told_size_->second == size) return;
  told_size_ = {size_kind(), size};
  Send(kMsgSize, size_kind(), PackPoint(size.width, size.height));
}

// The window manager tells a new state before the place that goes with it, and may tell nothing
// more when the place stays. Until it is heard, or the wait is over, the window hears of neither,
// so that it is not told the old size in the new state.
void Surface::AwaitPlace() {
  StopAwaitingPlace();
  place_deadline_ = g_timeout_add(kPlaceDeadlineMs, &OnPlaceDeadline, data());
}

void Surface::StopAwaitingPlace() {
  if (place_deadline_) g_source_remove(std::exchange(place_deadline_, 0));
}

void Surface::DropPendingPlace() {
  if (place_settle_) g_source_remove(std::exchange(place_settle_, 0));
  pending_place_.reset();
}

gboolean Surface::OnPlaceSettled(void* data) {
  const auto surface = SurfaceOf(data);
  if (!surface) return G_SOURCE_REMOVE;
  surface->place_settle_ = 0;
  if (const auto place = std::exchange(surface->pending_place_, std::nullopt)) {
    surface->TakePlaceNow(*place);
  }
  return G_SOURCE_REMOVE;
}

gboolean Surface::OnPlaceDeadline(void* data) {
  if (const auto surface = SurfaceOf(data)) {
    surface->place_deadline_ = 0;
    surface->TellSize();
  }
  return G_SOURCE_REMOVE;
}

SizeKind Surface::size_kind() const {
  if (minimized()) return kSizeMinimized;
  return maximized() ? kSizeMaximized : kSizeRestored;
}

void Surface::Show(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  GtkWidget* widget = toplevel_ ? GTK_WIDGET(toplevel_) : area_;
  if (!visible) {
    holds_attention_ = false;
    gtk_widget_hide(widget);
    NoteAttentionChanged();
    return;
  }
  ApplyMinimumSize();
  if (toplevel_) SetGeometry(rect_);
  gtk_widget_show(widget);
  holds_attention_ = kind() == WindowKind::kPopup;
  if (toplevel_ && kind() == WindowKind::kPopup) gdk_window_raise(gtk_widget_get_window(widget));
}

bool Surface::IsVisible() const {
  if (!visible_) return false;
  if (kind() != WindowKind::kChild) return true;
  const auto parent = Find<Surface>(this->parent());
  return parent && parent->IsVisible();
}

void Surface::Enable(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Send(kMsgEnable, enabled);
}

bool Surface::IsEnabled() const {
  if (!enabled_) return false;
  if (kind() != WindowKind::kChild) return true;
  const auto parent = Find<Surface>(this->parent());
  return parent && parent->IsEnabled();
}

void Surface::Reparent(const std::shared_ptr<Surface>& parent) {
  if (toplevel_) {
    gtk_window_set_transient_for(toplevel_, parent ? parent->toplevel_ : nullptr);
    set_parent(parent ? parent->handle() : WindowHandle::kNone);
    return;
  }
  if (!parent || parent.get() == this) return;
  g_object_ref(area_);
  gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(area_)), area_);
  PlaceInClientArea(parent->area(), area_, rect_);
  g_object_unref(area_);
  set_parent(parent->handle());
}

void Surface::Host(GtkWidget* widget) {
  if (hosted_ == widget) return;
  if (hosted_) gtk_widget_destroy(hosted_);
  hosted_ = widget;
  FillClientArea(area_, widget);
  gtk_widget_show(widget);
}

void Surface::Focus() { gtk_widget_grab_focus(hosted_ ? hosted_ : area_); }

void Surface::SetTitle(std::u16string_view title) {
  if (toplevel_) gtk_window_set_title(toplevel_, WideToUtf8(title).c_str());
}

void Surface::SetIcon(bool big, GObjectPtr<GdkPixbuf> picture) {
  (big ? big_icon_ : small_icon_) = std::move(picture);
  GList* pictures = nullptr;
  for (GdkPixbuf* each : {small_icon_.get(), big_icon_.get()}) {
    if (each) pictures = g_list_append(pictures, each);
  }
  gtk_window_set_icon_list(toplevel_, pictures);
  g_list_free(pictures);
}

void Surface::SetCutOuts(std::vector<Rect> cut_outs) {
  cut_outs_ = std::move(cut_outs);
  ApplyShape();
}

void Surface::ApplyShape() {
  if (cut_outs_.empty() && !opaque_part_) {
    if (toplevel_) {
      SetNativeShape(toplevel_, nullptr);
    } else if (GdkWindow* window = gtk_widget_get_window(area_)) {
      gdk_window_shape_combine_region(window, nullptr, 0, 0);
    }
    return;
  }
  const auto shape = RegionWithout(rect_.size(), cut_outs_);
  if (opaque_part_) cairo_region_intersect(shape.get(), opaque_part_.get());
  if (toplevel_) {
    cairo_region_translate(shape.get(), -overhang_.left, -overhang_.top);
    SetNativeShape(toplevel_, shape.get());
  } else {
    if (!gtk_widget_get_realized(area_)) gtk_widget_realize(area_);
    gdk_window_shape_combine_region(gtk_widget_get_window(area_), shape.get(), 0, 0);
  }
}

void Surface::Invalidate(const Rect& rect) {
  const Rect visible = rect.Intersect(Rect::At({}, rect_.size()));
  if (visible.IsEmpty()) return;
  gtk_widget_queue_draw_area(area_, visible.left, visible.top, visible.width(), visible.height());
}

void Surface::ApplyMinimumSize() {
  if (!toplevel_) return;
  MinMaxInfo limits;
  Send(kMsgGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&limits));
  if (!alive()) return;
  GdkGeometry hints{};
  hints.min_width = std::clamp(limits.min_size.width, kSmallestToplevelSide, kLargestCoordinate);
  hints.min_height = std::clamp(limits.min_size.height, kSmallestToplevelSide, kLargestCoordinate);
  gtk_window_set_geometry_hints(toplevel_, nullptr, &hints, GDK_HINT_MIN_SIZE);
}

gboolean Surface::OnDraw(GtkWidget*, cairo_t* cairo, void* data) {
  if (const auto surface = SurfaceOf(data)) surface->Paint(cairo);
  return FALSE;
}

void Surface::Paint(cairo_t* cairo) {
  GdkRectangle clip;
  if (!gdk_cairo_get_clip_rectangle(cairo, &clip)) return;
  if (layered_ && !gdk_screen_is_composited(gtk_widget_get_screen(area_))) {
    PaintLayeredWithoutCompositor(cairo);
    return;
  }
  cairo_save(cairo);
  if (layered_) {
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cairo, 0, 0, 0, 0);
  } else {
    cairo_set_source_rgb(cairo, 1, 1, 1);
  }
  cairo_paint(cairo);
  cairo_restore(cairo);
  const PaintRequest request{{cairo}, Rect::At({clip.x, clip.y}, {clip.width, clip.height})};
  cairo_save(cairo);
  Send(kMsgPaint, 0, reinterpret_cast<intptr_t>(&request));
  cairo_restore(cairo);
}

// Without a compositor nothing blends the window with what lies behind it, so it is cut to the
// part that is at least half opaque, and the soft edges that remain are laid on white. The whole
// window is painted each time, because its shape depends on all of it.
void Surface::PaintLayeredWithoutCompositor(cairo_t* cairo) {
  const Size size = rect_.size();
  // At the screen's resolution, as the toolkit paints the window itself.
  const int scale = std::max(gtk_widget_get_scale_factor(area_), 1);
  Owned<cairo_surface_t, cairo_surface_destroy> image(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width * scale, size.height * scale));
  cairo_surface_set_device_scale(image.get(), scale, scale);
  Owned<cairo_t, cairo_destroy> offscreen(cairo_create(image.get()));
  const PaintRequest request{{offscreen.get()}, Rect::At({}, size)};
  Send(kMsgPaint, 0, reinterpret_cast<intptr_t>(&request));
  if (!alive()) return;
  cairo_surface_flush(image.get());
  Owned<cairo_region_t, cairo_region_destroy> opaque(
      gdk_cairo_region_create_from_surface(image.get()));
  if (!opaque_part_ || !cairo_region_equal(opaque.get(), opaque_part_.get())) {
    opaque_part_ = std::move(opaque);
    ApplyShape();
  }
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_paint(cairo);
  cairo_set_source_surface(cairo, image.get(), 0, 0);
  cairo_paint(cairo);
}

gboolean Surface::OnConfigure(GtkWidget*, GdkEventConfigure* event, void* data) {
  if (const auto surface = SurfaceOf(data)) {
    surface->TakePlace(Rect::At({event->x, event->y}, {event->width, event->height}));
  }
  return FALSE;
}

// The toolkit puts a configure event that the window manager did not send into screen coordinates
// only when it handles the event. If the window manager has put the window into a frame by then
// and not yet placed the frame, the place is the frame's first one, and no later event corrects
// it: the window manager tells no move of a window that it has only just placed. It maps the
// window once it is placed, so the place is read again then.
gboolean Surface::OnMapped(GtkWidget* widget, GdkEvent*, void* data) {
  const auto surface = SurfaceOf(data);
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!surface || !window) return FALSE;
  int x = 0;
  int y = 0;
  gdk_window_get_origin(window, &x, &y);
  surface->TakePlace(
      Rect::At({x, y}, {gdk_window_get_width(window), gdk_window_get_height(window)}));
  return FALSE;
}

void Surface::TakePlace(const Rect& shown) {
  // The window hears of the last place of a change, once; a state that waits for it need not.
  StopAwaitingPlace();
  pending_place_ = shown;
  if (!place_settle_) place_settle_ = g_timeout_add(kPlaceSettleMs, &OnPlaceSettled, data());
}

void Surface::TakePlaceNow(const Rect& shown) {
  const Margins& hidden = overhang_;
  const Rect rect{shown.left - hidden.left, shown.top - hidden.top, shown.right + hidden.right,
                  shown.bottom + hidden.bottom};
  const Rect old = std::exchange(rect_, rect);
  SetClientAreaSize(area_, rect.size());
  TellPlaceChanged(old, rect);
}

gboolean Surface::OnWindowState(GtkWidget*, GdkEventWindowState* event, void* data) {
  const auto surface = SurfaceOf(data);
  if (!surface) return FALSE;
  const SizeKind old_kind = surface->size_kind();
  const bool left_full_screen = (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) &&
                                !(event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN);
  surface->state_ = event->new_window_state;
  if (surface->size_kind() != old_kind) {
    // Maximising and restoring move the window; minimising and coming back do not.
    const bool moves = (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) &&
                       !surface->minimized() && !surface->full_screen_;
    if (surface->place_settle_) {
      // The place that goes with it is on its way already, and tells the new state too.
    } else if (moves) {
      surface->AwaitPlace();
    } else {
      surface->TellSize();
    }
  }
  if (surface->alive() && left_full_screen && !surface->full_screen_) {
    // The window manager restores the window as it likes; this puts it back as it was.
    if (surface->maximized_before_full_screen_) {
      gtk_window_maximize(surface->toplevel_);
    } else {
      surface->SetGeometry(surface->rect_before_full_screen_);
    }
  }
  return FALSE;
}

gboolean Surface::OnDelete(GtkWidget*, GdkEvent*, void* data) {
  const auto surface = SurfaceOf(data);
  if (surface && surface->enabled_) PostMessage(surface->handle(), kMsgSysCommand, kSysClose);
  return TRUE;
}

void Surface::OnActiveChanged(GObject* object, GParamSpec*, void* data) {
  const auto surface = SurfaceOf(data);
  if (!surface) return;
  const bool active = gtk_window_is_active(GTK_WINDOW(object));
  if (active) gtk_window_set_urgency_hint(GTK_WINDOW(object), FALSE);
  surface->Send(kMsgActivate, active);
  NoteAttentionChanged();
}

void Surface::OnFocusWidget(GtkWindow*, GtkWidget* widget, void* data) {
  const auto surface = SurfaceOf(data);
  if (!surface || !widget) return;
  const WindowHandle owner = GetClientAreaOwner(FindClientArea(widget));
  if (owner != WindowHandle::kNone) surface->focus_ = owner;
}

void Surface::EnterFullScreen(const Margins& hidden) {
  if (!toplevel_ || full_screen_) return;
  DropPendingPlace();
  rect_before_full_screen_ = rect_;
  maximized_before_full_screen_ = maximized();
  full_screen_ = true;
  overhang_ = hidden;
  SetClientAreaOverhang(area_, hidden);
  gtk_window_fullscreen(toplevel_);
  // The window manager will say so too; until then the window is where it is going to be.
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, rect_.left + rect_.width() / 2,
                                                         rect_.top + rect_.height() / 2);
  GdkRectangle screen;
  gdk_monitor_get_geometry(monitor, &screen);
  const Rect old = std::exchange(rect_, Rect{screen.x - hidden.left, screen.y - hidden.top,
                                             screen.x + screen.width + hidden.right,
                                             screen.y + screen.height + hidden.bottom});
  SetClientAreaSize(area_, rect_.size());
  TellPlaceChanged(old, rect_);
}

void Surface::LeaveFullScreen() {
  if (!full_screen_) return;
  DropPendingPlace();
  full_screen_ = false;
  overhang_ = {};
  SetClientAreaOverhang(area_, {});
  gtk_window_unfullscreen(toplevel_);
  // A maximised window may come back at the very size it had in full screen, and then the window
  // manager says nothing more.
  const Rect old = std::exchange(rect_, rect_before_full_screen_);
  if (maximized_before_full_screen_) {
    SetClientAreaSize(area_, rect_.size());
  } else {
    SetGeometry(rect_);
  }
  TellPlaceChanged(old, rect_);
}

void Surface::LoseAttention() {
  if (!std::exchange(holds_attention_, false)) return;
  Send(kMsgActivate, 0);
}

intptr_t Surface::HandleByDefault(const Message& message) {
  switch (message.id) {
    case kMsgHitTest:
      return kHitClient;
    case kMsgSysCommand:
      CarryOut(message.wparam);
      return WindowNode::HandleByDefault(message);
    case kMsgNcLButtonDown:
      if (toplevel_ && kind() == WindowKind::kTopLevel) {
        BeginDrag(message);
        return 0;
      }
      break;
    default:
      break;
  }
  if (IsInputMessage(message.id)) {
    if (const auto* toolkit = std::any_cast<ToolkitEvent>(&message.payload)) {
      gtk_main_do_event(toolkit->event.get());
    }
    return 0;
  }
  return WindowNode::HandleByDefault(message);
}

void Surface::CarryOut(uintptr_t command) {
  if (!toplevel_) return;
  switch (command) {
    case kSysMinimize:
      gtk_window_iconify(toplevel_);
      break;
    case kSysMaximize:
      gtk_window_maximize(toplevel_);
      break;
    case kSysRestore:
      if (minimized()) {
        gtk_window_deiconify(toplevel_);
      } else {
        gtk_window_unmaximize(toplevel_);
      }
      break;
    default:
      break;
  }
}

// The window manager moves and resizes frameless windows for us, but only when it is asked with
// the time of the press that began it.
void Surface::BeginDrag(const Message& message) {
  const auto* toolkit = std::any_cast<ToolkitEvent>(&message.payload);
  if (!toolkit) return;
  GdkEvent* press = toolkit->event.get();
  guint button = 1;
  gdk_event_get_button(press, &button);
  double x = 0;
  double y = 0;
  gdk_event_get_root_coords(press, &x, &y);
  const uint32_t time = gdk_event_get_time(press);
  // A press whose release is already waiting would leave the window stuck to the pointer. The
  // release may not have reached the queue yet, so the display is asked too.
  const WindowHandle window = handle();
  if (MessageQueue::Get().Contains([window](const Message& queued) {
        return queued.window == window &&
               (queued.id == kMsgNcLButtonUp || queued.id == kMsgLButtonUp);
      }) ||
      !IsButtonStillDown(press, button)) {
    return;
  }
  if (message.wparam == kHitCaption) {
    gtk_window_begin_move_drag(toplevel_, button, x, y, time);
  } else if (message.wparam != kHitClient && gtk_window_get_resizable(toplevel_)) {
    gtk_window_begin_resize_drag(toplevel_, EdgeOf(message.wparam), button, x, y, time);
  }
}

}  // namespace velmo::platform
