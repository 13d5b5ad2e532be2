#pragma once

// The envelope in which events and answers travel to pages as text:
// {"type":...,"cmd":...,"result":{"ret":...[,"data":...]},"seq":...}

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/json.h"

namespace velmo {

inline constexpr std::string_view kClientEvent = "client_event";
inline constexpr std::string_view kClientCallback = "client_callback";

// "seq" is "none" when no sequence is given.
std::string MakeResultJson(std::string_view type, int32_t ret, std::string_view cmd,
                           std::optional<std::string_view> seq = std::nullopt);
std::string MakeResultJsonWithData(std::string_view type, int32_t ret, std::string_view cmd,
                                   const platform::Json& data,
                                   std::optional<std::string_view> seq = std::nullopt);

}  // namespace velmo
