#include "platform/window/screen_visual.h"

#include <gdk/gdkx.h>

namespace velmo::platform {

void UseScreenVisual(GtkWidget* toplevel) {
  GdkScreen* screen = gtk_widget_get_screen(toplevel);
  if (!GDK_IS_X11_SCREEN(screen) || gtk_widget_get_realized(toplevel)) return;
  Screen* native = gdk_x11_screen_get_xscreen(screen);
  GdkVisual* visual =
      gdk_x11_screen_lookup_visual(screen, XVisualIDFromVisual(DefaultVisualOfScreen(native)));
  // Anything else would need colour maps that the layer does not manage.
  if (visual && gdk_visual_get_visual_type(visual) == GDK_VISUAL_TRUE_COLOR) {
    gtk_widget_set_visual(toplevel, visual);
  }
}

}  // namespace velmo::platform
