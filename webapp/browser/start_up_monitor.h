#pragma once

#include <memory>
#include <string>

#include "webapp/browser/event_controllor.h"
#include "webapp/browser/monitor.h"
#include "webapp/browser/win_inet_hook.h"
#include "webapp/common/singlton.h"

namespace velmo {

// The monitor of an app's start, named "startTime". It owns the interception of the status
// callbacks, and reports its records once in the life of the process.
class StartUpMonitor : public Monitor, public Singlton<StartUpMonitor> {
 public:
  static constexpr std::u16string_view kName = u"startTime";

  std::u16string GetMonitorName() const override { return std::u16string(kName); }

  HResult EnableMonitor(std::u16string_view name, bool on) override;
  HResult GetMonitorLog(std::u16string_view name, uint32_t type_id, IJsonParam* result) override;
  bool StartMonitor() override;
  bool StopMonitor() override;
  void ReleaseMonitor() override { Uninit(); }

  void Init() override;
  void Uninit() override;

  // Lets a later report run again, as in a fresh process.
  static void ResetFirstReport();

 private:
  friend class Singlton<StartUpMonitor>;
  StartUpMonitor() = default;
  ~StartUpMonitor() override;

  WinInetHook hook_;
};

// Marks in the start-up monitor's records when a tab's loading view went away.
class RemoveAnimationTrigger : public IEventCallback, public Singlton<RemoveAnimationTrigger> {
 public:
  bool OnEvent() override;

  void SetMonitor(Monitor* monitor) { monitor_ = monitor; }

  void Init() override { monitor_ = nullptr; }
  void Uninit() override { monitor_ = nullptr; }

 private:
  friend class Singlton<RemoveAnimationTrigger>;
  RemoveAnimationTrigger() = default;

  Monitor* monitor_ = nullptr;
};

}  // namespace velmo
