#pragma once

#include "platform/automation/result.h"

namespace velmo::platform {

// What a call of a page's object or function gives besides the codes of result.h.
inline constexpr HResult kPageNotAnswering = MakeResult(0x800705B4);  // Within the deadline.
inline constexpr HResult kScriptException = MakeResult(0x80020009);   // The page's code threw.

}  // namespace velmo::platform
