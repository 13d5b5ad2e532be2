#pragma once

#include <cstdint>

namespace velmo::platform {

// From the operating system's random source, so fit for secrets.
uint32_t GetRandomNumber();

}  // namespace velmo::platform
