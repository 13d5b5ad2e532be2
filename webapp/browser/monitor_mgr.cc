#include "webapp/browser/monitor_mgr.h"

#include "webapp/browser/start_up_monitor.h"

namespace velmo {

HResult MonitorMgr::EnableMonitor(std::u16string_view name, bool on) {
  const auto found = monitors_.find(name);
  if (!on) {
    if (found != monitors_.end()) {
      found->second->StopMonitor();
      monitors_.erase(found);
    }
    return 1;
  }
  if (found != monitors_.end()) return 1;
  if (name != StartUpMonitor::kName) return 0;
  StartUpMonitor& monitor = StartUpMonitor::Instance();
  monitor.StartMonitor();
  monitors_.emplace(name, &monitor);
  return 1;
}

HResult MonitorMgr::GetMonitorLog(std::u16string_view name, uint32_t type_id,
                                  IJsonParam* result) {
  if (!result) return kNullPointer;
  const auto found = monitors_.find(name);
  if (found == monitors_.end()) return kOkFalse;
  found->second->GetMonitorLog(name, type_id, result);
  return kOk;
}

void MonitorMgr::Uninit() {
  // A monitor's release may come back here, so the map is let go of first.
  const auto monitors = std::move(monitors_);
  monitors_.clear();
  for (const auto& [name, monitor] : monitors) monitor->ReleaseMonitor();
}

}  // namespace velmo
