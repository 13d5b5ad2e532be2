#pragma once

// The shape of a top-level window as the display server knows it. Private to this layer.
//
// GDK 3 keeps the shape of a top-level window to itself under X11 (it clips its own drawing and
// never tells the server), so the pointer and what lies behind the window never see it. This sets
// it on the server directly, and can go once the toolkit does it.

#include <gtk/gtk.h>

namespace velmo::platform {

// Null: the whole window again.
void SetNativeShape(GtkWindow* window, const cairo_region_t* shape);

}  // namespace velmo::platform
