#pragma once

#include <map>
#include <string>

#include "webapp/browser/monitor.h"
#include "webapp/common/singlton.h"

namespace velmo {

// The load monitors by name, as the script object `perform` switches and reads them. It does not
// own them.
class MonitorMgr : public IPerformAgent, public Singlton<MonitorMgr> {
 public:
  // 1 when the monitor is on or off as asked; 0 for a name that no monitor has.
  HResult EnableMonitor(std::u16string_view name, bool on) override;
  HResult GetMonitorLog(std::u16string_view name, uint32_t type_id, IJsonParam* result) override;

  void Uninit() override;

 private:
  friend class Singlton<MonitorMgr>;
  MonitorMgr() = default;

  std::map<std::u16string, IMonitorInterface*, std::less<>> monitors_;
};

}  // namespace velmo
