#include "platform/page/accessibility_bus.h"

#include <gio/gio.h>

#include "platform/base/glib_ptr.h"

namespace velmo::platform {
namespace {

constexpr const char* kEngineBusAddress = "WEBKIT_A11Y_BUS_ADDRESS";
constexpr const char* kClientBusAddress = "AT_SPI_BUS_ADDRESS";
constexpr const char* kDesktopBusAddress = "DBUS_SESSION_BUS_ADDRESS";

// Where the desktop's message bus is found when the environment names none.
bool HasRuntimeBusSocket() {
  GCharPtr path(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr));
  return g_file_test(path.get(), G_FILE_TEST_EXISTS);
}

}  // namespace

bool ShouldHideAccessibilityBus(const char* desktop_bus_address, bool runtime_socket,
                                bool user_set) {
  if (user_set) return false;
  // An address that no library can reach, such as "disabled:", is no bus either.
  if (desktop_bus_address && *desktop_bus_address)
    return !g_dbus_is_supported_address(desktop_bus_address, nullptr);
  return !runtime_socket;
}

void ChooseAccessibilityBus() {
  const bool user_set = g_getenv(kEngineBusAddress) || g_getenv(kClientBusAddress);
  if (!ShouldHideAccessibilityBus(g_getenv(kDesktopBusAddress), HasRuntimeBusSocket(), user_set)) {
    return;
  }
  // An empty address is the engine's own word for none.
  g_setenv(kEngineBusAddress, "", /*overwrite=*/FALSE);
}

}  // namespace velmo::platform
