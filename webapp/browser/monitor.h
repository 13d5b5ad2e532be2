#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/control/network_status.h"
#include "platform/window/window.h"
#include "webapp/interfaces/module_host.h"

namespace velmo {

// A load monitor that a page can switch and read through velmo.perform.
class IMonitorInterface : public IPerformAgent {
 public:
  virtual bool StartMonitor() = 0;
  virtual bool StopMonitor() = 0;
  virtual void ReleaseMonitor() = 0;

 protected:
  ~IMonitorInterface() = default;
};

// One request as the page's log shows it. Texts are cut to their fields' sizes.
struct RequestRecord {
  static constexpr size_t kUrlLength = 255;
  static constexpr size_t kMimeLength = 35;
  static constexpr size_t kCodeLength = 7;

  std::u16string url;  // Host and path, with the values of keys left out.
  std::u16string mime;
  std::u16string code;
  uint32_t startTime = 0;  // Milliseconds from the app's launch, modulo 2^32.
  uint32_t endTime = 0;
  uint32_t byteCount = 0;
};

// What a step of a request made on another thread carries to the monitor's window.
struct MonitorNote {
  enum Kind : uintptr_t { kSent = 2, kComplete = 4, kResponse = 5 };

  platform::RequestHandle request{};
  std::u16string url;  // kSent.
  std::u16string mime;
  std::u16string code;  // kComplete.
  int64_t event_time = 0;
  uint32_t byte_count = 0;  // kResponse.
};

// Records the requests of every page while an app starts, from the network status callback. The
// records live on the user-interface thread; steps from other threads come as notes to its
// message-only window.
class Monitor : public IMonitorInterface, protected platform::Window {
 public:
  // The records that one monitor keeps. Recording may never be switched off, so the oldest go.
  static constexpr size_t kMaxRecords = 2000;

  static constexpr uint32_t kFinishedType = kRequestLogType;

  static constexpr std::u16string_view kRemoveLoadingUrl = u"velmo://removeloading";

  virtual std::u16string GetMonitorName() const = 0;

  void OnRequestSent(platform::RequestHandle request);
  void OnResponseReceived(platform::RequestHandle request, uint32_t byte_count);
  void OnRequestComplete(platform::RequestHandle request);
  void AddRemoveLoadingMarker();

  // The URL that a record shows for a request: host and path.
  static std::u16string MakeRequestUrl(platform::RequestHandle request);

  std::optional<intptr_t> ProcessWindowMessage(const platform::Message& message) override;

 protected:
  Monitor();
  ~Monitor();

  bool IsUiThread() const { return std::this_thread::get_id() == ui_thread_; }
  void ClearRecords();
  uint64_t launch_time() const { return launch_time_; }
  const std::list<RequestRecord>* GetFinished(uint32_t type_id) const;
  void TakeFinished(uint32_t type_id) { finished_.erase(type_id); }

 private:
  void TakeLaunchTime();
  uint32_t SinceLaunch(int64_t event_time) const;
  void AddPendingRecord(platform::RequestHandle request, int64_t event_time, std::u16string url);
  void SetResponse(platform::RequestHandle request, uint32_t byte_count, int64_t event_time);
  void CompleteRecord(platform::RequestHandle request, std::u16string_view code,
                      std::u16string_view mime);
  void AddFinished(RequestRecord record);

  std::map<uint32_t, std::list<RequestRecord>> finished_;
  uint64_t launch_time_ = 0;
  std::thread::id ui_thread_;
  std::map<platform::RequestHandle, RequestRecord> pending_;
};

}  // namespace velmo
