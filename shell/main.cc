/*
 * Parses the command line and hands over to Shell, whose result becomes the exit status; bad
 * arguments and a request for help end here.
 */
#include <cstdio>
#include <string>

#include "shell/shell.h"
#include "shell/shell_options.h"

int main(int argc, char** argv) {
  using namespace velmo::shell;
  ShellOptions options;
  if (std::string error; !ParseShellOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "velmo-shell: %s; usage: %s\n", error.c_str(), kUsage);
    return kExitBadStart;
  }
  if (options.help) {
    std::printf("usage: %s\n", kUsage);
    return kExitOk;
  }
  Shell shell;
  return shell.Main(options);
}
