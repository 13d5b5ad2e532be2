#pragma once

#include "platform/base/log.h"

namespace velmo {

using platform::LogLevel;
using platform::LogPrint;

// The tag of operational messages.
inline constexpr char kLogTag[] = "WebApp";

}  // namespace velmo
