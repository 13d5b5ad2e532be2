#include "tests/support/desktop.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/window/message_loop.h"
#include "tests/support/child_process.h"
#include "tests/support/private_home.h"
#include "tests/support/wait.h"

namespace velmo::test {
namespace {

void Require(bool condition, const std::string& failure) {
  if (!condition) throw std::runtime_error(failure);
}

}  // namespace

// The toolkit's threads use the display until the very end, so these two are never destroyed. They
// are told when the process has gone.
ChildProcess* display_server = nullptr;
ChildProcess* window_manager = nullptr;

void StartPrivateDesktop() {
  const std::string screen =
      std::to_string(kDesktopSize.width) + 'x' + std::to_string(kDesktopSize.height) + "x24";
  display_server = new ChildProcess(
      {"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
  Require(WaitUntil([] { return display_server->GetOutput().ends_with('\n'); }),
          "Xvfb did not start");
  const std::string display = ':' + std::to_string(std::stoi(display_server->GetOutput()));
  setenv("DISPLAY", display.c_str(), /*overwrite=*/true);

  const auto ready = GetHome() / "window-manager-ready";
  window_manager =
      new ChildProcess({"openbox", "--sm-disable", "--startup", "touch " + ready.string()});
  Require(WaitUntil([&] { return exists(ready); }), "openbox did not start");
  Require(platform::OpenDisplay(), "The display could not be opened");
}

}  // namespace velmo::test
