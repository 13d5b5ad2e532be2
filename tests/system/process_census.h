#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmo::test {

// What this process holds at one moment: the figures that must come back to where they were once
// the windows it opened have closed.
struct Census {
  size_t descriptors = 0;  // Open in /proc/self/fd, but for those that the engine keeps for good.
  size_t shared_buffers = 0;  // Of those, the engine's shared-memory buffers of what it draws.
  bool engine_monitor = false;  // Whether the engine's memory-pressure monitor has started.
  size_t descendants = 0;  // Processes below this one in the process tree, the engine's included.
  size_t web_processes = 0;  // Of those, the engine's web processes themselves.
  size_t heap_bytes = 0;   // Allocated and not yet freed, as the allocator counts them.
  size_t resident_bytes = 0;

  std::string ToString() const;
};

// The test server's side of the connections that the engine's network process keeps open to it on
// server_port belongs to the test, and is not counted.
Census TakeCensus(uint16_t server_port = 0);

// What each open descriptor names, one a line, for a message that says what was left open.
std::string DescribeDescriptors();
// The same for the processes below this one.
std::string DescribeDescendants();

}  // namespace velmo::test
