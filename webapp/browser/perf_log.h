#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/base/library.h"
#include "webapp/common/singlton.h"

namespace velmo::PerfUtil {

// The stages of an app's launch that windows report.
enum : uint32_t {
  kStageWindowCreated = 2,
  kStageWindowShown = 3,
  kStagePageLoaded = 4,
};

// The bridge to the performance-log library in the platform's program folder, loaded on the first
// report. Without the library nothing is reported, and nothing fails.
class PerfLog : public Singlton<PerfLog> {
 public:
  void LogAppTimestamp(uint32_t app_id, uint32_t stage);
  void CallLogAppMenInfo(uint32_t app_id);

  // Loads the library from the path, or from "VelmoBinPath" without one, and initialises it.
  void LoadPerfLog(std::optional<std::u16string_view> path = std::nullopt);

  bool IsLoaded() const { return static_cast<bool>(library_); }

  void Init() override;

 private:
  friend class Singlton<PerfLog>;
  PerfLog() = default;

  void Bind();

  platform::Library library_;
  bool bound_ = false;
  void (*log_timestamp_)(uint32_t, uint32_t) = nullptr;
  void (*log_memory_)(uint32_t) = nullptr;
  void (*init_)() = nullptr;
};

}  // namespace velmo::PerfUtil
