#include "platform/window/screen.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/window/surface.h"

namespace velmo::platform {
namespace {

GdkMonitor* MonitorOf(WindowHandle window) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return nullptr;
  if (const auto surface = WindowNode::Find<Surface>(window)) {
    const Rect rect = surface->GetScreenRect();
    return gdk_display_get_monitor_at_point(display, rect.left + rect.width() / 2,
                                            rect.top + rect.height() / 2);
  }
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  return primary ? primary : gdk_display_get_monitor(display, 0);
}

Rect RectOf(const GdkRectangle& rectangle) {
  return Rect::At({rectangle.x, rectangle.y}, {rectangle.width, rectangle.height});
}

}  // namespace

Rect GetScreenRect(WindowHandle window) {
  GdkMonitor* monitor = MonitorOf(window);
  if (!monitor) return {};
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  return RectOf(geometry);
}

Rect GetWorkArea(WindowHandle window) {
  GdkMonitor* monitor = MonitorOf(window);
  if (!monitor) return {};
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return RectOf(area);
}

int GetScreenScale() {
  GdkDisplay* display = gdk_display_get_default();
  int scale = 1;
  for (int index = 0; display && index < gdk_display_get_n_monitors(display); ++index) {
    scale = std::max(scale, gdk_monitor_get_scale_factor(gdk_display_get_monitor(display, index)));
  }
  return scale;
}

Point GetCursorPos() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return {x, y};
}

}  // namespace velmo::platform
