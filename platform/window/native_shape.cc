/*
 * Sets an X11 window's bounding shape, outside which nothing of the window is shown, from a cairo
 * region; a null region removes the shape.
 */
#include "platform/window/native_shape.h"

#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <vector>

namespace velmo::platform {

void SetNativeShape(GtkWindow* window, const cairo_region_t* shape) {
  GtkWidget* widget = GTK_WIDGET(window);
  // Before it is realized, the widget has no native window to shape.
  gtk_widget_realize(widget);
  GdkWindow* native = gtk_widget_get_window(widget);
  if (!GDK_IS_X11_WINDOW(native)) return;
  Display* display = GDK_WINDOW_XDISPLAY(native);
  const ::Window id = GDK_WINDOW_XID(native);
  if (!shape) {
    XShapeCombineMask(display, id, ShapeBounding, 0, 0, None, ShapeSet);
    return;
  }
  // The shape is in the toolkit's pixels, the server's are smaller by the scale.
  const int scale = gdk_window_get_scale_factor(native);
  // An empty region differs from null: it sends no rectangles, which leaves nothing of the window
  // visible.
  std::vector<XRectangle> rectangles(cairo_region_num_rectangles(shape));
  for (size_t index = 0; index < rectangles.size(); ++index) {
    cairo_rectangle_int_t each;
    cairo_region_get_rectangle(shape, static_cast<int>(index), &each);
    // At scale 2, a rectangle at (10, 20) of 30 by 40 becomes one at (20, 40) of 60 by 80.
    rectangles[index] = {static_cast<short>(each.x * scale), static_cast<short>(each.y * scale),
                         static_cast<unsigned short>(each.width * scale),
                         static_cast<unsigned short>(each.height * scale)};
  }
  XShapeCombineRectangles(display, id, ShapeBounding, 0, 0, rectangles.data(),
                          static_cast<int>(rectangles.size()), ShapeSet, Unsorted);
}

}  // namespace velmo::platform
