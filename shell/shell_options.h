#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmo::shell {

inline constexpr const char* kUsage =
    "velmo-shell [--catalog FILE] [--trace FILE] [APP_ID [LAUNCH_LINE]]";

// velmo-shell [--catalog FILE] [--trace FILE] [APP_ID [LAUNCH_LINE]]
struct ShellOptions {
  std::optional<std::string> catalog;  // Without one the shell serves its demo site.
  std::optional<std::string> trace;
  std::optional<uint32_t> app_id;  // The demo app store by default; nothing with a catalogue.
  std::string launch_line;
  bool help = false;
};

// False, with the reason, for arguments that do not fit the form.
bool ParseShellOptions(int argc, const char* const* argv, ShellOptions& options,
                       std::string& error);

}  // namespace velmo::shell
