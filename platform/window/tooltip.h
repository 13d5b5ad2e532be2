#pragma once

#include <string_view>

#include "platform/base/geometry.h"
#include "platform/base/window_handle.h"

namespace velmo::platform {

// Shows the text while the pointer rests in a part of the window's client area. `tool` is any
// address that tells the window's tooltips apart; adding a tool again replaces it.
void AddToolTip(WindowHandle window, const void* tool, const Rect& rect, std::u16string_view text);
void RemoveToolTip(WindowHandle window, const void* tool);

// Gives every tooltip of the process, the toolkit's and the pages' too, the skin's look: dark text
// in an opaque pale box. The theme's own tooltip is translucent and rounded, which takes a window
// with alpha that only some window managers let the toolkit make; elsewhere, and without a
// compositor, it came out as an opaque black box. Once the display is open.
void UseSkinnedToolTips();

}  // namespace velmo::platform
