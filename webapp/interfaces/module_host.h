#pragma once

#include <string_view>

#include "webapp/interfaces/json_values.h"

namespace velmo {

// The only kind of log that the monitors keep.
inline constexpr uint32_t kRequestLogType = 1000;

// Switches load monitors by name and hands out their logs.
class IPerformAgent {
 public:
  virtual HResult EnableMonitor(std::u16string_view name, bool on) = 0;
  virtual HResult GetMonitorLog(std::u16string_view name, uint32_t type_id, IJsonParam* result) = 0;

 protected:
  ~IPerformAgent() = default;
};

// What modules and script objects need from the layers above them. Their app window provides it.
class ModuleHost {
 public:
  virtual IPerformAgent& GetPerformAgent() = 0;

  // Tells the performance log how much memory is in use.
  virtual void LogMemoryUse() = 0;

  // Shows the authorization window over the app's, and returns when it has closed.
  virtual void RunAuthorizeWindow(std::u16string_view url) = 0;

 protected:
  ~ModuleHost() = default;
};

}  // namespace velmo
