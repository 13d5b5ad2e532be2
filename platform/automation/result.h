#pragma once

#include <cstdint>

namespace velmo::platform {

// The outcome of a call. Codes with the top bit set are failures; pages see the numbers.
using HResult = int32_t;

constexpr HResult MakeResult(uint32_t code) { return static_cast<HResult>(code); }
constexpr bool Succeeded(HResult result) { return result >= 0; }
constexpr bool Failed(HResult result) { return result < 0; }

inline constexpr HResult kOk = 0;
inline constexpr HResult kOkFalse = 1;
inline constexpr HResult kNotImplemented = MakeResult(0x80004001);
inline constexpr HResult kNoInterface = MakeResult(0x80004002);
inline constexpr HResult kNullPointer = MakeResult(0x80004003);
inline constexpr HResult kFail = MakeResult(0x80004005);
inline constexpr HResult kMemberNotFound = MakeResult(0x80020003);
inline constexpr HResult kInvalidArgument = MakeResult(0x80070057);

}  // namespace velmo::platform
