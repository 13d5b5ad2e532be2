/*
 * Loads the runtime's shared library and looks up its entry points by name. A library object
 * exists for the caller only when all of them were found.
 */
#include "shell/runtime_library.h"

#include <dlfcn.h>

namespace velmo::shell {
namespace {

template <typename Function>
bool Find(void* handle, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  // The first missing name is the one reported. Load also judges success by this text, so its
  // caller must pass in an empty error.
  if (!function && error.empty()) error = std::string("it has no entry point ") + name;
  return function != nullptr;
}

}  // namespace

std::unique_ptr<RuntimeLibrary> RuntimeLibrary::Load(const std::string& path, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error = dlerror();
    return nullptr;
  }
  // From here the object owns the handle, so the early return below also unloads the library.
  std::unique_ptr<RuntimeLibrary> library(new RuntimeLibrary(handle));
  Find(handle, "Startup", library->Startup, error);
  Find(handle, "Run", library->Run, error);
  Find(handle, "OnResult", library->OnResult, error);
  Find(handle, "Exit", library->Exit, error);
  Find(handle, "Cleanup", library->Cleanup, error);
  if (!error.empty()) return nullptr;
  return library;
}

RuntimeLibrary::~RuntimeLibrary() { dlclose(handle_); }

}  // namespace velmo::shell
