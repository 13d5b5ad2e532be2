#pragma once

namespace velmo::platform {

// Keeps the engine's web processes off an accessibility bus that is not there, before the first
// view is made. Private to the page layer.
//
// The engine hands each sandboxed web process a proxy of the accessibility bus even on a desktop
// without a message bus, where no accessibility bus can exist either; every web process, one a
// window, then warns on standard error that it cannot connect. There the engine is told that there
// is no bus, never over a value that the user has set. This can go once the engine looks for the
// bus before it proxies it.
void ChooseAccessibilityBus();

// The rule itself, for the address of the desktop's message bus in the environment (null when
// unset), whether the user's runtime folder holds that bus's socket, and whether the user has named
// the accessibility bus to the engine or to its clients.
bool ShouldHideAccessibilityBus(const char* desktop_bus_address, bool runtime_socket,
                                bool user_set);

}  // namespace velmo::platform
