/*
 * Reads the command line from left to right into ShellOptions and stops at the first error.
 * Options are recognised only ahead of the app id; what follows the id is the launch line,
 * whatever it looks like.
 */
#include "shell/shell_options.h"

#include <string_view>

#include "shell/host/commands.h"

namespace velmo::shell {
namespace {

bool TakeValue(std::string_view option, int argc, const char* const* argv, int& index,
               std::optional<std::string>& value, std::string& error) {
  // An option holds a value once it has been given, which is how a repeat is noticed.
  if (value) {
    error = std::string(option) + " is given twice";
  } else if (index + 1 >= argc || std::string_view(argv[index + 1]).empty()) {
    error = std::string(option) + " needs a file";
  } else {
    // Moves the caller's index onto the value, so that its loop does not read the file name as an
    // argument.
    value = argv[++index];
  }
  return error.empty();
}

}  // namespace

bool ParseShellOptions(int argc, const char* const* argv, ShellOptions& options,
                       std::string& error) {
  int positional = 0;
  for (int i = 1; i < argc && error.empty(); ++i) {
    const std::string_view argument = argv[i];
    if (positional == 0 && argument == "--catalog") {
      TakeValue(argument, argc, argv, i, options.catalog, error);
    } else if (positional == 0 && argument == "--trace") {
      TakeValue(argument, argc, argv, i, options.trace, error);
    } else if (positional == 0 && (argument == "--help" || argument == "-h")) {
      // Parsing goes on after this, so a bad argument behind --help is still an error.
      options.help = true;
    } else if (positional == 0 && argument.starts_with('-')) {
      error = "unknown option " + std::string(argument);
    } else if (positional == 0) {
      options.app_id = ParseU32(argument);
      if (!options.app_id || *options.app_id == 0) {
        error = "\"" + std::string(argument) + "\" is no app id";
      }
      ++positional;
    } else if (positional == 1) {
      // Taken as it is, even with a leading dash: in "7 -x" the app id is 7 and the launch line
      // "-x".
      options.launch_line = argument;
      ++positional;
    } else {
      error = "too many arguments";
    }
  }
  return error.empty();
}

}  // namespace velmo::shell
