/*
 * Gives the test process a temporary home and rewrites the environment that its children inherit.
 * HOME has to be set before the first GetHome call, because that call keeps its answer for the
 * rest of the process, and the destructor deletes the folder it names.
 */
#include "tests/support/private_home.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

// LeakSanitizer looks this function up by its C name. Child programs get the same options through
// LSAN_OPTIONS.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0:suppressions=" VELMO_SUPPRESSIONS;
}

namespace velmo::test {

namespace fs = std::filesystem;

PrivateHome::PrivateHome() {
  std::string home = fs::temp_directory_path() / "velmo-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so it needs a writable string.
  if (!mkdtemp(home.data())) throw std::runtime_error("No home folder for the test");
  setenv("HOME", home.c_str(), /*overwrite=*/true);
  const fs::path runtime_folder = GetHome() / "run";
  fs::create_directory(runtime_folder);
  // A runtime folder must be open to its owner alone, whatever the umask allowed at creation.
  fs::permissions(runtime_folder, fs::perms::owner_all);

  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CACHE_HOME", "XDG_CONFIG_HOME",
                           "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CURRENT_DESKTOP", "http_proxy",
                           "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    unsetenv(name);
  }
  for (const auto& [name, value] : {
           std::pair<const char*, const char*>{"XDG_RUNTIME_DIR", runtime_folder.c_str()},
           {"VelmoBinPath", VELMO_BIN_DIR},
           {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
           {"GSETTINGS_BACKEND", "memory"},
           {"NO_AT_BRIDGE", "1"},
           {"G_DEBUG", "fatal-criticals"},
           {"LSAN_OPTIONS", __lsan_default_options()},
       }) {
    setenv(name, value, /*overwrite=*/true);
  }
}

PrivateHome::~PrivateHome() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(GetHome(), ignored);
}

fs::path GetHome() {
  static const fs::path home = std::getenv("HOME");
  return home;
}

fs::path GetBinFolder() { return VELMO_BIN_DIR; }

fs::path WriteHomeFile(const fs::path& name, std::string_view content) {
  const fs::path path = GetHome() / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

}  // namespace velmo::test
