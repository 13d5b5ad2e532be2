#pragma once

#include <cstdint>

namespace velmo::platform {

// Called from the message loop. A callback may set and erase timers, its own too.
using TimerCallback = void (*)(uintptr_t value, void* context);

// A timer is known by its callback and value; setting it again replaces it.
void SetTimeout(uint32_t delay_ms, TimerCallback callback, void* context, uintptr_t value);
void SetInterval(uint32_t interval_ms, TimerCallback callback, void* context, uintptr_t value);
void EraseTimerCallback(TimerCallback callback, uintptr_t value);

}  // namespace velmo::platform
