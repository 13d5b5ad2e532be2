#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shell/link/packets.h"

namespace velmo::shell {

// The commands that standard input takes, one a line:
//   run APP_ID [LAUNCH_LINE]
//   event NAME [ARG...]   numbers are u32 elements; true and false are bool elements
//   exit
struct RunCommand {
  uint32_t app_id = 0;
  std::u16string launch_line;  // The rest of the line, as it stands.
};

struct EventCommand {
  std::u16string name;
  PacketBuffer elements;
};

struct ExitCommand {};

using Command = std::variant<RunCommand, EventCommand, ExitCommand>;

struct CommandReading {
  std::optional<Command> command;  // Nothing for a blank line, or for a mistake.
  std::string error;
};

CommandReading ParseCommand(std::string_view line);

// A u32 in decimal digits, and nothing else.
std::optional<uint32_t> ParseU32(std::string_view text);

}  // namespace velmo::shell
