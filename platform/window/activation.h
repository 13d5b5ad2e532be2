#pragma once

// Which of the process's windows has the user's attention. Private to this layer.

#include "platform/base/window_handle.h"

namespace velmo::platform {

// Something changed which window is active; kMsgActivateApp follows when the process as a whole
// came to the front or left it.
void NoteAttentionChanged();

// The user pressed a button on this window: pop-ups that are neither it nor above it lose the
// user's attention, as they would have lost activation.
void NotePress(WindowHandle window);

// The active top-level window, or kNone.
WindowHandle GetActiveWindow();

}  // namespace velmo::platform
