#include "platform/window/activation.h"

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

// Activation goes from one window to the next in two steps, with nothing active between them, so
// the process's state is looked at once both have happened.
gboolean CheckProcessInFront(void*) {
  pending_check = 0;
  const bool in_front = GetActiveWindow() != WindowHandle::kNone;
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
