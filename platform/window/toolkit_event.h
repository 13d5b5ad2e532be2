#pragma once

// The payload of an input message that the toolkit made: its own event, which is handed back to the
// toolkit when the message is handled by default. Private to this layer and to the layers that
// host toolkit widgets.

#include <gtk/gtk.h>

#include <memory>

namespace velmo::platform {

struct ToolkitEvent {
  // Shared, because messages are copied on their way.
  std::shared_ptr<GdkEvent> event;
};

}  // namespace velmo::platform
