#pragma once

#include <memory>
#include <string>

#include "sdk/inc/webapp_exports.h"

namespace velmo::shell {

// libwebapp.so, loaded at run time, and the entry points that the shell calls. Unloading it runs
// the runtime's teardown, so the shell lets go of it last.
class RuntimeLibrary {
 public:
  // Null, with the reason, when the library or one of the entry points is missing.
  static std::unique_ptr<RuntimeLibrary> Load(const std::string& path, std::string& error);
  RuntimeLibrary(const RuntimeLibrary&) = delete;
  RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;
  ~RuntimeLibrary();

  decltype(&velmo::Startup) Startup = nullptr;
  decltype(&velmo::Run) Run = nullptr;
  decltype(&velmo::OnResult) OnResult = nullptr;
  decltype(&velmo::Exit) Exit = nullptr;
  decltype(&velmo::Cleanup) Cleanup = nullptr;

 private:
  explicit RuntimeLibrary(void* handle) : handle_(handle) {}

  void* handle_;
};

}  // namespace velmo::shell
