#include "platform/window/widget_host.h"

#include "platform/window/surface.h"

namespace velmo::platform {

void HostWidget(WindowHandle child, GtkWidget* widget) {
  const auto surface = WindowNode::Find<Surface>(child);
  if (surface && widget) surface->Host(widget);
}

}  // namespace velmo::platform
