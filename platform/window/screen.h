#pragma once

#include "platform/base/geometry.h"
#include "platform/base/window_handle.h"

namespace velmo::platform {

// The monitor that shows the window; for kNone, the primary one. Empty without a display.
Rect GetScreenRect(WindowHandle window = WindowHandle::kNone);

// The same without the desktop's panels.
Rect GetWorkArea(WindowHandle window = WindowHandle::kNone);

Point GetCursorPos();

// The most pixels along the side of a point on any monitor; 1 without a display.
int GetScreenScale();

}  // namespace velmo::platform
