/*
 * Runs the message loop on top of GLib's main context and passes calls on to windows by their
 * handles. GetMessage gives the context a turn, in which toolkit events and timers can fill the
 * queue, then takes one message, which DispatchMessage delivers. OpenDisplay must succeed before
 * input can arrive.
 */
#include "platform/window/message_loop.h"

#include <gtk/gtk.h>

#include "platform/base/delete_soon.h"
#include "platform/window/input.h"
#include "platform/window/message_queue.h"
#include "platform/window/tooltip.h"
#include "platform/window/window_node.h"

namespace velmo::platform {
namespace {

constexpr MessageId kMsgQuit = kMsgUser - 1;

// Objects that wait for deletion may still be in use further up the stack, so a loop inside a
// callback or a delivery leaves them alone.
void RunPendingDeletesIfOutermost() {
  if (g_main_depth() == 0 && !WindowNode::IsDelivering()) RunPendingDeletes();
}

}  // namespace

bool OpenDisplay() {
  if (!gdk_display_get_default()) {
    // Windows place themselves and their pop-ups on the screen, which only X11 allows.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) return false;
  }
  RouteInputThroughQueue();
  UseSkinnedToolTips();
  return true;
}

bool GetMessage(Message& message) {
  message = {};
  // The main context gets a turn for every message, so neither can starve the other.
  for (bool may_sleep = false;; may_sleep = true) {
    // The first turn must not sleep: two pushes may share one wakeup, and the second message would
    // then sit in the queue unnoticed.
    g_main_context_iteration(nullptr, may_sleep);
    RunPendingDeletesIfOutermost();
    if (auto next = MessageQueue::Get().Pop()) {
      message = std::move(*next);
      return message.id != kMsgQuit;
    }
  }
}

void DispatchMessage(const Message& message) {
  if (const auto node = WindowNode::Find(message.window)) node->Deliver(message);
}

bool PostMessage(WindowHandle window, MessageId id, uintptr_t wparam, intptr_t lparam,
                 std::any payload) {
  // The queue itself accepts kNone, which PostQuitMessage relies on, so it is refused here.
  return window != WindowHandle::kNone &&
         MessageQueue::Get().Push({window, id, wparam, lparam, std::move(payload)});
}

intptr_t SendMessage(WindowHandle window, MessageId id, uintptr_t wparam, intptr_t lparam) {
  const auto node = WindowNode::Find(window);
  return node ? node->Send(id, wparam, lparam) : 0;
}

void PostQuitMessage() { MessageQueue::Get().Push({.id = kMsgQuit}); }

void SetTimer(WindowHandle window, uintptr_t timer_id, uint32_t period_ms) {
  if (const auto node = WindowNode::Find(window)) node->SetTimer(timer_id, period_ms);
}

void KillTimer(WindowHandle window, uintptr_t timer_id) {
  if (const auto node = WindowNode::Find(window)) node->KillTimer(timer_id);
}

}  // namespace velmo::platform
