#pragma once

// The visual that the layer's windows are drawn in. Private to this layer.

#include <gtk/gtk.h>

namespace velmo::platform {

// Gives a top-level window, before it is realized, the screen's own visual.
//
// The toolkit draws its windows in a visual that it picked for GL, and keeps that choice on the
// display for every later process; it is seldom the screen's own. Screenshot tools picture such a
// screen visual by visual, and take a window that lies within another of its visual for a part of
// that one, so a window over another of the process came out black; each window also needed a
// colour map of its own. GL still draws in the screen's visual, and the toolkit's own windows
// (tooltips, dialogs) need this too.
void UseScreenVisual(GtkWidget* toplevel);

}  // namespace velmo::platform
