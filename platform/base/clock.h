#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace velmo::platform {

// Milliseconds on a clock that never steps; it wraps around, so only differences have a meaning.
uint32_t GetTickCount();

// Milliseconds since 1970-01-01 UTC.
int64_t NowMilliseconds();

// When this process was created, in milliseconds since 1970-01-01 UTC; 0 when that is not known.
int64_t GetProcessCreationTime();

// The processor time that a process has used, all its threads together; nothing once it is gone.
std::optional<std::chrono::milliseconds> GetProcessorTime(int process);

}  // namespace velmo::platform
