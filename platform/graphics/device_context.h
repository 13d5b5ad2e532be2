#pragma once

struct _cairo;

namespace velmo::platform {

// Somewhere to draw: a window while it is being painted, or a canvas. A view that owns nothing;
// only the platform layer looks inside.
struct DeviceContext {
  _cairo* cairo = nullptr;

  explicit operator bool() const { return cairo != nullptr; }
};

}  // namespace velmo::platform
