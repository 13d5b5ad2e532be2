#pragma once

#include "platform/base/window_handle.h"

struct _GtkWidget;

namespace velmo::platform {

// Lets a toolkit widget fill a child window, which destroys the widget when it goes. The widget has
// the keyboard while the window has the focus. Its key and mouse events are queued as messages to
// the window and reach the widget when they are handled by default.
void HostWidget(WindowHandle child, _GtkWidget* widget);

}  // namespace velmo::platform
