#pragma once

#include <cstdint>

namespace velmo::platform {

// Names a window. Handles are never reused, so one that outlives its window is harmless.
enum class WindowHandle : uint32_t { kNone = 0 };

}  // namespace velmo::platform
