#pragma once

#include "platform/base/geometry.h"

namespace velmo::test {

inline constexpr platform::Size kDesktopSize{1280, 800};

// Starts a display server with a window manager and connects to it. Both end with the process.
void StartPrivateDesktop();

}  // namespace velmo::test
