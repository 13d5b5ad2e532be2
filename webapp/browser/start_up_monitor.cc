#include "webapp/browser/start_up_monitor.h"

#include <atomic>

#include "webapp/browser/json_report.h"
#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

// The report is handed out once in the life of the process.
std::atomic<bool> first_report = true;

}  // namespace

HResult StartUpMonitor::EnableMonitor(std::u16string_view, bool) { return kNotImplemented; }

bool StartUpMonitor::StartMonitor() {
  SetCurrentMonitor(this);
  SetRecording(true);
  return true;
}

bool StartUpMonitor::StopMonitor() {
  SetRecording(false);
  return true;
}

void StartUpMonitor::Init() {
  ClearRecords();
  RemoveAnimationTrigger& trigger = RemoveAnimationTrigger::Instance();
  trigger.SetMonitor(this);
  EventControllor::Instance().RegisterCallback(kRemoveLoadingEvent, &trigger);
}

void StartUpMonitor::Uninit() {
  StopMonitor();
  EventControllor::Instance().UnregisterCallback(kRemoveLoadingEvent,
                                                 &RemoveAnimationTrigger::Instance());
  ClearRecords();
}

StartUpMonitor::~StartUpMonitor() {
  if (GetCurrentMonitor() == this) SetCurrentMonitor(nullptr);
}

void StartUpMonitor::ResetFirstReport() { first_report = true; }

HResult StartUpMonitor::GetMonitorLog(std::u16string_view, uint32_t type_id, IJsonParam* result) {
  if (!first_report.exchange(false)) return kOk;
  if (!result) return kNullPointer;
  if (type_id == 0) type_id = kFinishedType;
  const std::list<RequestRecord>* records = GetFinished(type_id);
  if (!records) return kOk;
  result->AddValue(u"type", GetMonitorName());
  result->AddValue(u"count", static_cast<uint32_t>(records->size()));
  result->AddValue(u"startUpTime", NumberToWide(launch_time()));
  const RefPtr<IJsonParam> data = NewReportArray();
  if (data) {
    for (const RequestRecord& record : *records) {
      const RefPtr<IJsonParam> item = NewReportObject();
      if (!item) continue;
      item->AddValue(u"url", record.url);
      item->AddValue(u"code", record.code);
      item->AddValue(u"mime", record.mime);
      item->AddValue(u"startTime", static_cast<int32_t>(record.startTime));
      item->AddValue(u"endTime", static_cast<int32_t>(record.endTime));
      item->AddValue(u"byteCount", record.byteCount);
      AppendReportItem(data.get(), item.get());
    }
    result->AddObject(u"data", data.get());
  } else {
    result->AddValue(u"data", std::u16string());
  }
  TakeFinished(type_id);
  return kOk;
}

bool RemoveAnimationTrigger::OnEvent() {
  if (!monitor_) return false;
  monitor_->AddRemoveLoadingMarker();
  return true;
}

}  // namespace velmo
