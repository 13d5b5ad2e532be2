#pragma once

// Turns the toolkit's input into queued messages. Private to this layer.

namespace velmo::platform {

// From then on, key and pointer events of the layer's windows wait in the message queue, and reach
// the toolkit only when their messages are handled by default. Repeating it is harmless.
void RouteInputThroughQueue();

}  // namespace velmo::platform
