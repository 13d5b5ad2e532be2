#pragma once

#include <string_view>

#include "platform/base/geometry.h"
#include "platform/base/window_handle.h"

namespace velmo::platform {

// Shows the text while the pointer rests in a part of the window's client area. `tool` is any
// address that tells the window's tooltips apart; adding a tool again replaces it.
void AddToolTip(WindowHandle window, const void* tool, const Rect& rect, std::u16string_view text);
void RemoveToolTip(WindowHandle window, const void* tool);

}  // namespace velmo::platform
