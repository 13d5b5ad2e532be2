#pragma once

#include <optional>
#include <string>

#include "sdk/inc/run_info.h"
#include "webapp/interfaces/browser_service.h"

namespace velmo {

struct StartInfo {
  uint64_t start_time = 0;  // Milliseconds since 1970.
  std::u16string start_source;
};

// The "app" module: how and when the app was started.
class IAppModule {
 public:
  static constexpr std::u16string_view kName = u"app";

  // Nothing without the window's record.
  virtual std::optional<StartInfo> GetStartInfo() = 0;

 protected:
  ~IAppModule() = default;
};

class AppModuleImpl final : public IAppModule, public BizModuleBase {
 public:
  std::optional<StartInfo> GetStartInfo() override;
  bool Init() override;

 private:
  RunInfo* FetchRunInfo();

  RunInfo* run_info_ = nullptr;
};

}  // namespace velmo
