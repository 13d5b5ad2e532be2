/*
 * Takes key and pointer events before the toolkit sees them and turns them into queued messages
 * for the window they belong to. HandleEvent offers each event to Take, which looks for the target
 * window, and whatever Take refuses goes on to the toolkit at once. Moves and left presses are
 * sorted into client and non-client messages by a synchronous hit test, and last_press carries the
 * outcome of the latest left press over to the next press and release. Each message holds its own
 * copy of the event.
 */
#include "platform/window/input.h"

#include <gdk/gdkkeysyms.h>

#include <cstdlib>
#include <memory>

#include "platform/window/activation.h"
#include "platform/window/client_area.h"
#include "platform/window/message_queue.h"
#include "platform/window/surface.h"
#include "platform/window/toolkit_event.h"

namespace velmo::platform {
namespace {

// An input method that answers later hands back the keys it did not want as new events with one
// of these bits set. They have been through the queue once already.
constexpr unsigned kKeyReturnedByInputMethod = 1u << 24 | 1u << 25;

struct Press {
  WindowHandle window = WindowHandle::kNone;
  uint32_t time = 0;
  Point point;
  bool outside_client = false;
};

// The latest left press. With kNone as its window, the next press cannot complete a double click.
Press last_press;

// GDK frees the event once the handler returns, while the message may wait much longer. Ownership
// is shared because std::any only holds what can be copied.
std::shared_ptr<GdkEvent> Copy(GdkEvent* event) { return {gdk_event_copy(event), gdk_event_free}; }

Point ScreenPointOf(GdkEvent* event) {
  double x = 0;
  double y = 0;
  gdk_event_get_root_coords(event, &x, &y);
  return {static_cast<int>(x), static_cast<int>(y)};
}

void Queue(const Surface& surface, MessageId id, uintptr_t wparam, intptr_t lparam,
           GdkEvent* event) {
  Message message{surface.handle(), id, wparam, lparam, ToolkitEvent{Copy(event)}};
  message.cursor = ScreenPointOf(event);
  MessageQueue::Get().Push(std::move(message));
}

bool IsDoubleClick(const Surface& surface, uint32_t time, Point point) {
  int most_ms = 400;
  int most_pixels = 5;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &most_ms,
               "gtk-double-click-distance", &most_pixels, nullptr);
  // The unsigned difference survives the wrap of the 32-bit clock: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  return last_press.window == surface.handle() && time - last_press.time <= uint32_t(most_ms) &&
         std::abs(point.x - last_press.point.x) <= most_pixels &&
         std::abs(point.y - last_press.point.y) <= most_pixels;
}

const char* CursorNameFor(intptr_t area) {
  switch (area) {
    case kHitLeft:
      return "w-resize";
    case kHitRight:
      return "e-resize";
    case kHitTop:
      return "n-resize";
    case kHitBottom:
      return "s-resize";
    case kHitTopLeft:
      return "nw-resize";
    case kHitTopRight:
      return "ne-resize";
    case kHitBottomLeft:
      return "sw-resize";
    case kHitBottomRight:
      return "se-resize";
    default:
      return nullptr;
  }
}

void ShowCursorFor(Surface& surface, intptr_t area) {
  GdkWindow* window = gtk_widget_get_window(surface.area());
  const char* name = CursorNameFor(area);
  GdkCursor* cursor =
      name ? gdk_cursor_new_from_name(gdk_window_get_display(window), name) : nullptr;
  // A null cursor clears the area's own, so the parent's shows through. GDK keeps its own
  // reference to a cursor that is set, so ours is dropped below.
  gdk_window_set_cursor(window, cursor);
  if (cursor) g_object_unref(cursor);
}

// Runs the window's handler at once, and that may destroy the window, so callers check alive()
// before they go on.
intptr_t HitTest(Surface& surface, Point screen) {
  return surface.Send(kMsgHitTest, 0, PackPoint(screen.x, screen.y));
}

void QueueMotion(Surface& surface, GdkEvent* event, Point client, Point screen) {
  GdkModifierType state{};
  gdk_event_get_state(event, &state);
  // While one of these buttons is held, moves count as client moves without a hit test, even
  // beyond the area's edges, and the cursor stays as it was.
  if (state & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) {
    Queue(surface, kMsgMouseMove, 0, PackPoint(client.x, client.y), event);
    return;
  }
  const intptr_t area = HitTest(surface, screen);
  if (!surface.alive()) return;
  ShowCursorFor(surface, area);
  if (area == kHitClient) {
    Queue(surface, kMsgMouseMove, 0, PackPoint(client.x, client.y), event);
  } else {
    Queue(surface, kMsgNcMouseMove, area, PackPoint(screen.x, screen.y), event);
  }
}

void QueuePress(Surface& surface, GdkEvent* event, Point client, Point screen) {
  const WindowHandle window = surface.handle();
  NotePress(window);
  if (!surface.alive()) return;
  const intptr_t area = HitTest(surface, screen);
  if (!surface.alive()) return;
  const uint32_t time = gdk_event_get_time(event);
  const bool twice = IsDoubleClick(surface, time, screen);
  // A completed double click forgets its window, so three quick presses give a down, a double
  // click and a down again.
  last_press = {twice ? WindowHandle::kNone : window, time, screen, area != kHitClient};
  if (area == kHitClient) {
    Queue(surface, twice ? kMsgLButtonDblClk : kMsgLButtonDown, 0, PackPoint(client.x, client.y),
          event);
  } else {
    Queue(surface, twice ? kMsgNcLButtonDblClk : kMsgNcLButtonDown, area,
          PackPoint(screen.x, screen.y), event);
  }
}

// The release follows the side that the press was on, wherever the pointer is by now. No hit test
// is made, so wparam is kHitCaption even when an edge was pressed.
void QueueRelease(Surface& surface, GdkEvent* event, Point client, Point screen) {
  if (last_press.outside_client) {
    Queue(surface, kMsgNcLButtonUp, kHitCaption, PackPoint(screen.x, screen.y), event);
  } else {
    Queue(surface, kMsgLButtonUp, 0, PackPoint(client.x, client.y), event);
  }
}

// Going into a child counts as leaving, since the crossing's detail is not looked at. A crossing
// that only reports the start of a grab does not count.
bool IsLeavingTheArea(const Surface& surface, GdkEvent* event) {
  const GdkEventCrossing& crossing = event->crossing;
  return crossing.window == gtk_widget_get_window(surface.area()) &&
         (crossing.mode == GDK_CROSSING_NORMAL || crossing.mode == GDK_CROSSING_UNGRAB);
}

void QueuePointer(Surface& surface, GdkEvent* event) {
  const Point screen = ScreenPointOf(event);
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(surface.area()), &origin_x, &origin_y);
  // The event may come from a child's toolkit window, with coordinates of its own, so the client
  // point is worked out from the screen: a pointer at (130, 70) over an area at (100, 50) gives
  // (30, 20).
  const Point client{screen.x - origin_x, screen.y - origin_y};
  guint button = 0;
  const bool left = gdk_event_get_button(event, &button) && button == GDK_BUTTON_PRIMARY;
  switch (event->type) {
    case GDK_MOTION_NOTIFY:
      return QueueMotion(surface, event, client, screen);
    case GDK_BUTTON_PRESS:
      if (left) return QueuePress(surface, event, client, screen);
      NotePress(surface.handle());
      break;
    case GDK_BUTTON_RELEASE:
      if (left) return QueueRelease(surface, event, client, screen);
      break;
    case GDK_LEAVE_NOTIFY:
      if (IsLeavingTheArea(surface, event)) {
        return Queue(surface, kMsgMouseLeave, 0, PackPoint(client.x, client.y), event);
      }
      break;
    default:
      break;
  }
  // GDK's own double-click events end here too; the GDK_BUTTON_PRESS that comes before them has
  // already been judged by QueuePress. NotePress may have ended the window, hence the check.
  if (surface.alive()) Queue(surface, kMsgOtherInput, 0, 0, event);
}

Key KeyOf(guint symbol) {
  switch (symbol) {
    case GDK_KEY_Escape:
      return kKeyEscape;
    case GDK_KEY_F5:
      return kKeyF5;
    default:
      return kKeyOther;
  }
}

// Lock keys and held mouse buttons are left out, so that they cannot make equal strokes differ.
// Shift with Control gives 1 | 2 = 3.
uint32_t ModifiersOf(GdkModifierType state) {
  uint32_t modifiers = 0;
  if (state & GDK_SHIFT_MASK) modifiers |= kModShift;
  if (state & GDK_CONTROL_MASK) modifiers |= kModControl;
  if (state & GDK_MOD1_MASK) modifiers |= kModAlt;
  return modifiers;
}

// Keys go to the window whose widget has the toolkit's focus, or to the top-level window itself.
std::shared_ptr<Surface> KeyTargetOf(GdkEvent* event) {
  GtkWidget* widget = gtk_get_event_widget(event);
  if (!widget || !GTK_IS_WINDOW(gtk_widget_get_toplevel(widget))) return nullptr;
  GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(widget));
  GtkWidget* focus = gtk_window_get_focus(window);
  GtkWidget* area = FindClientArea(focus ? focus : gtk_bin_get_child(GTK_BIN(window)));
  return WindowNode::Find<Surface>(GetClientAreaOwner(area));
}

bool TakeKey(GdkEvent* event) {
  if (event->key.state & kKeyReturnedByInputMethod) return false;
  const auto surface = KeyTargetOf(event);
  if (!surface) return false;
  // True without a message: keys for a disabled window are swallowed, not handed to the toolkit.
  // TakePointer does the same.
  if (!surface->IsEnabled()) return true;
  const KeyStroke stroke{event->key.keyval,
                         ModifiersOf(static_cast<GdkModifierType>(event->key.state))};
  // Control+F5 arrives with kKeyF5 in wparam, and in lparam the keysym in the lower half and 2 in
  // the upper.
  Queue(*surface, event->type == GDK_KEY_PRESS ? kMsgKeyDown : kMsgKeyUp, KeyOf(event->key.keyval),
        PackKeyStroke(stroke), event);
  return true;
}

bool TakePointer(GdkEvent* event) {
  const auto surface =
      WindowNode::Find<Surface>(GetClientAreaOwner(FindClientArea(gtk_get_event_widget(event))));
  if (!surface) return false;
  if (surface->IsEnabled()) QueuePointer(*surface, event);
  return true;
}

bool Take(GdkEvent* event) {
  switch (event->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      return TakeKey(event);
    case GDK_MOTION_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_SCROLL:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
      return TakePointer(event);
    default:
      return false;
  }
}

void HandleEvent(GdkEvent* event, void*) {
  if (!Take(event)) gtk_main_do_event(event);
}

}  // namespace

void RouteInputThroughQueue() {
  static bool routed = false;
  if (std::exchange(routed, true)) return;
  // This replaces the handler that GTK installs when it is initialised, so it has to run after
  // that, or GTK would put its own back.
  gdk_event_handler_set(HandleEvent, nullptr, nullptr);
}

}  // namespace velmo::platform
