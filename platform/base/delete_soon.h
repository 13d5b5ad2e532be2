#pragma once

// Any callback may end its caller: a page function closes its tab, `Exit` arrives under a modal
// window. So an object that calls out is ended in two steps. Its owner shuts it down at once, which
// releases everything that could call it again, and hands the memory to DeleteSoon. Code further up
// the stack then returns into an object that is inert but still there.

#include <memory>

namespace velmo::platform {

// Lets go of the object once the stack has unwound to the outermost message loop. Takes a
// std::unique_ptr as well.
void DeleteSoon(std::shared_ptr<void> object);

// Frees what is waiting, unless a NestedLoop is running. For the message loop and for unloading.
void RunPendingDeletes();

// Declared by everything that runs a message loop inside a callback.
class NestedLoop {
 public:
  NestedLoop();
  NestedLoop(const NestedLoop&) = delete;
  NestedLoop& operator=(const NestedLoop&) = delete;
  ~NestedLoop();
};

}  // namespace velmo::platform
