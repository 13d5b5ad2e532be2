#include "webapp/modules/app_module.h"

#include "webapp/interfaces/app_run_info.h"

namespace velmo {

RunInfo* AppModuleImpl::FetchRunInfo() {
  if (!run_info_) {
    auto* app_info = FindModule<AppRunInfo>(owner());
    run_info_ = app_info ? app_info->GetRunInfo() : nullptr;
  }
  return run_info_;
}

bool AppModuleImpl::Init() {
  FetchRunInfo();
  return true;
}

std::optional<StartInfo> AppModuleImpl::GetStartInfo() {
  const RunInfo* run_info = FetchRunInfo();
  if (!run_info) return std::nullopt;
  return StartInfo{run_info->startTime, run_info->startSource};
}

}  // namespace velmo
