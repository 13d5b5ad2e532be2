#pragma once

#include <any>
#include <cstdint>

#include "platform/window/message.h"

namespace velmo::platform {

// Connects to the display server; false when there is none. Repeating it is harmless. Message-only
// windows, timers and the queue work without it.
bool OpenDisplay();

// Sleeps in the main context until a message is queued. False for the quit message, which comes
// after everything that was posted before it. Destroying a window queues kMsgNull, so a loop that
// waits for a window to go always gets to look. A loop inside a callback declares a NestedLoop.
bool GetMessage(Message& message);

// Hands a queued message to its window; one for a window that has gone is dropped. Input for a
// page reaches the page only here.
void DispatchMessage(const Message& message);

// False when the window has gone. The one function here that other threads may call.
bool PostMessage(WindowHandle window, MessageId id, uintptr_t wparam = 0, intptr_t lparam = 0,
                 std::any payload = {});

// Calls the window at once and gives its answer, or 0 when it has gone.
intptr_t SendMessage(WindowHandle window, MessageId id, uintptr_t wparam = 0, intptr_t lparam = 0);

void PostQuitMessage();

// Queues kMsgTimer every period until the timer is killed or the window goes. Setting a timer again
// restarts it; killing it also withdraws a message that is still queued.
void SetTimer(WindowHandle window, uintptr_t timer_id, uint32_t period_ms);
void KillTimer(WindowHandle window, uintptr_t timer_id);

}  // namespace velmo::platform
