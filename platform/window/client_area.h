#pragma once

// The toolkit widget behind a window's client area. Private to this layer.
//
// It has a toolkit window of its own, so it clips its children and receives input apart from its
// parent, and it puts each child exactly where it is told: the sizes that children ask for never
// move or grow anything. A top-level window asks its toolkit window for the area's size alone.

#include <gtk/gtk.h>

#include "platform/base/geometry.h"
#include "platform/base/window_handle.h"

namespace velmo::platform {

GtkWidget* NewClientArea(WindowHandle owner);

// kNone for a widget that is no client area.
WindowHandle GetClientAreaOwner(GtkWidget* widget);

// The client area that holds the widget, or is it; null when there is none.
GtkWidget* FindClientArea(GtkWidget* widget);

// Adds the child, or moves it, to this place in the area's coordinates.
void PlaceInClientArea(GtkWidget* area, GtkWidget* child, const Rect& rect);
// Lets the child cover the whole area, whatever its size.
void FillClientArea(GtkWidget* area, GtkWidget* child);

// The size that the area asks its parent for.
void SetClientAreaSize(GtkWidget* area, Size size);

// Makes the area larger than what its parent gives it by these amounts, which lie beyond the
// parent's edges.
void SetClientAreaOverhang(GtkWidget* area, const Margins& overhang);

}  // namespace velmo::platform
