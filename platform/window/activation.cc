#include "platform/window/activation.h"

#include <gdk/gdkx.h>

#include "platform/window/surface.h"

namespace velmo::platform {
namespace {

bool process_in_front = false;
guint pending_check = 0;

bool IsAbove(WindowHandle window, WindowHandle popup) {
  for (auto node = WindowNode::Find(window); node; node = WindowNode::Find(node->parent())) {
    if (node->handle() == popup) return true;
  }
  return false;
}

void TellPopupsTheyLostAttention(WindowHandle except) {
  for (const auto& surface : WindowNode::FindAll<Surface>()) {
    if (surface->holds_attention() && !IsAbove(except, surface->handle())) {
      surface->LoseAttention();
    }
  }
}

bool IsToplevelWindow(::Window window) {
  for (const auto& surface : WindowNode::FindAll<Surface>()) {
    GdkWindow* native =
        surface->toplevel() ? gtk_widget_get_window(GTK_WIDGET(surface->toplevel())) : nullptr;
    if (native && GDK_IS_X11_WINDOW(native) && GDK_WINDOW_XID(native) == window) return true;
  }
  return false;
}

// Whether the display has given the keyboard to one of the process's top-level windows, or to the
// window inside one that the toolkit keeps for it.
bool DisplayFocusIsInProcess() {
  GdkDisplay* display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(display)) return false;
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  ::Window focus = None;
  int revert_to = 0;
  XGetInputFocus(xdisplay, &focus, &revert_to);
  // The window with the focus may be gone by the time it is looked at.
  gdk_x11_display_error_trap_push(display);
  bool found = false;
  for (int level = 0; level < 2 && !found && focus != None && focus != PointerRoot; ++level) {
    found = IsToplevelWindow(focus);
    ::Window root = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (found || !XQueryTree(xdisplay, focus, &root, &focus, &children, &count)) break;
    if (children) XFree(children);
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return found;
}

// Activation goes from one window to the next in two steps, with nothing active between them, so
// the process's state is looked at once both have happened. The window manager may take the
// keyboard from one window and give it to the next a moment apart, so that the toolkit hears of
// the second step later; the display knows already, and is asked before the process is said to
// have left the front.
gboolean CheckProcessInFront(void*) {
  pending_check = 0;
  const bool in_front =
      GetActiveWindow() != WindowHandle::kNone || (process_in_front && DisplayFocusIsInProcess());
  if (in_front == process_in_front) return G_SOURCE_REMOVE;
  process_in_front = in_front;
  if (!in_front) TellPopupsTheyLostAttention(WindowHandle::kNone);
  for (const auto& surface : WindowNode::FindAll<Surface>()) {
    if (surface->alive() && surface->toplevel()) surface->Send(kMsgActivateApp, in_front);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void NoteAttentionChanged() {
  if (!pending_check) pending_check = g_idle_add(CheckProcessInFront, nullptr);
}

void NotePress(WindowHandle window) { TellPopupsTheyLostAttention(window); }

WindowHandle GetActiveWindow() {
  for (const auto& surface : WindowNode::FindAll<Surface>()) {
    if (surface->toplevel() && gtk_window_is_active(surface->toplevel())) return surface->handle();
  }
  return WindowHandle::kNone;
}

}  // namespace velmo::platform
