#include "webapp/browser/perf_log.h"

#include "webapp/common/folders.h"
#include "platform/perflog/perflog_exports.h"

namespace velmo::PerfUtil {

void PerfLog::Init() {
  library_ = {};
  bound_ = false;
  log_timestamp_ = nullptr;
  log_memory_ = nullptr;
  init_ = nullptr;
}

void PerfLog::LoadPerfLog(std::optional<std::u16string_view> path) {
  if (!library_) {
    std::u16string file;
    if (path) {
      file = *path;
    } else {
      const std::u16string folder = GetBinPath();
      if (folder == u"\\") return;
      file = folder + perflog::kPerfLogLibraryName;
    }
    library_ = platform::Library::Load(file);
  }
  if (!library_) return;
  init_ = library_.Find<void()>("InitPerfLog");
  if (init_) init_();
}

void PerfLog::Bind() {
  if (bound_) return;
  LoadPerfLog();
  if (!library_) return;
  log_timestamp_ = library_.Find<void(uint32_t, uint32_t)>("LogAppTimestamp");
  log_memory_ = library_.Find<void(uint32_t)>("LogAppMenInfo");
  bound_ = true;
}

void PerfLog::LogAppTimestamp(uint32_t app_id, uint32_t stage) {
  Bind();
  if (log_timestamp_) log_timestamp_(app_id, stage);
}

void PerfLog::CallLogAppMenInfo(uint32_t app_id) {
  Bind();
  if (log_memory_) log_memory_(app_id);
}

}  // namespace velmo::PerfUtil
