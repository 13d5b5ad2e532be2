#include "webapp/browser/monitor.h"

#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/base/url.h"
#include "platform/window/message_loop.h"
#include "webapp/common/window_messages.h"
#include "webapp/interfaces/window_directory.h"

namespace velmo {
namespace {

using platform::QueryRequestInfo;
using platform::RequestHandle;
using platform::RequestInfo;

// Requests that were sent and never completed stop being tracked beyond this many.
constexpr size_t kMaxPendingRecords = 1000;

std::u16string Cut(std::u16string_view text, size_t length) {
  return std::u16string(platform::CutText(text, length));
}

std::u16string QueryCut(RequestHandle request, RequestInfo info, size_t length) {
  return Cut(QueryRequestInfo(request, info).value_or(u""), length);
}

// A view may tell of a step after the fact, with the time at which it happened.
int64_t GetStepTime(RequestHandle request, platform::RequestTime time) {
  return platform::QueryRequestTime(request, time).value_or(platform::NowMilliseconds());
}

}  // namespace

Monitor::Monitor() : ui_thread_(std::this_thread::get_id()) {
  CreateWindow({.kind = platform::WindowKind::kMessageOnly, .class_name = "VelmoMonitor"});
}

Monitor::~Monitor() = default;

std::u16string Monitor::MakeRequestUrl(RequestHandle request) {
  std::u16string s = QueryRequestInfo(request, RequestInfo::kRawRequestHeaders).value_or(u"");
  s = Cut(s, RequestRecord::kUrlLength);
  size_t start = 0;
  if (const size_t slashes = s.find(u"//"); slashes != std::u16string::npos) {
    start = slashes + 2;
  } else {
    const size_t blank = s.find(u' ');
    s = QueryRequestInfo(request, RequestInfo::kHost).value_or(u"") +
        (blank == std::u16string::npos ? u"" : s.substr(blank + 1));
  }
  std::u16string url = s.substr(start);
  if (const size_t http = s.find(u"HTTP"); http != std::u16string::npos && start < http) {
    const size_t end = http > 0 && s[http - 1] == u' ' ? http - 1 : http;
    url = s.substr(start, end > start ? end - start : 0);
  }
  return Cut(platform::RemoveKeysFromUrl(url), RequestRecord::kUrlLength);
}

void Monitor::OnRequestSent(RequestHandle request) {
  MonitorNote note{.request = request,
                   .url = MakeRequestUrl(request),
                   .event_time = GetStepTime(request, platform::RequestTime::kSent)};
  if (!IsUiThread()) {
    platform::PostMessage(handle(), kMsgMonitorNote, MonitorNote::kSent, 0, std::move(note));
    return;
  }
  TakeLaunchTime();
  AddPendingRecord(request, note.event_time, std::move(note.url));
}

void Monitor::OnResponseReceived(RequestHandle request, uint32_t byte_count) {
  const int64_t now = GetStepTime(request, platform::RequestTime::kReceived);
  if (!IsUiThread()) {
    platform::PostMessage(handle(), kMsgMonitorNote, MonitorNote::kResponse, 0,
                          MonitorNote{.request = request, .event_time = now, .byte_count = byte_count});
    return;
  }
  SetResponse(request, byte_count, now);
}

void Monitor::OnRequestComplete(RequestHandle request) {
  const std::u16string code = QueryCut(request, RequestInfo::kStatusCode, RequestRecord::kCodeLength);
  const std::u16string mime = QueryCut(request, RequestInfo::kContentType, RequestRecord::kMimeLength);
  if (!IsUiThread()) {
    platform::PostMessage(handle(), kMsgMonitorNote, MonitorNote::kComplete, 0,
                          MonitorNote{.request = request, .mime = mime, .code = code});
    return;
  }
  CompleteRecord(request, code, mime);
}

void Monitor::AddRemoveLoadingMarker() {
  if (!IsUiThread()) return;
  TakeLaunchTime();
  AddFinished({.url = std::u16string(kRemoveLoadingUrl),
               .endTime = SinceLaunch(platform::NowMilliseconds())});
}

std::optional<intptr_t> Monitor::ProcessWindowMessage(const platform::Message& message) {
  if (message.id != kMsgMonitorNote) return std::nullopt;
  if (!IsUiThread()) return platform::kFail;
  const auto* note = std::any_cast<MonitorNote>(&message.payload);
  if (!note) return platform::kFail;
  switch (message.wparam) {
    case MonitorNote::kSent:
      TakeLaunchTime();
      AddPendingRecord(note->request, note->event_time, note->url);
      break;
    case MonitorNote::kResponse:
      SetResponse(note->request, note->byte_count, note->event_time);
      break;
    case MonitorNote::kComplete:
      CompleteRecord(note->request, note->code, note->mime);
      break;
  }
  return platform::kOk;
}

void Monitor::ClearRecords() {
  finished_.clear();
  pending_.clear();
  launch_time_ = 0;
}

const std::list<RequestRecord>* Monitor::GetFinished(uint32_t type_id) const {
  const auto found = finished_.find(type_id);
  return found == finished_.end() ? nullptr : &found->second;
}

void Monitor::TakeLaunchTime() {
  if (launch_time_ != 0) return;
  WindowDirectory* windows = WindowDirectory::Get();
  if (const RunInfo* info = windows ? windows->GetWebAppRunInfo(0) : nullptr)
    launch_time_ = info->startTime;
}

uint32_t Monitor::SinceLaunch(int64_t event_time) const {
  return static_cast<uint32_t>(static_cast<uint64_t>(event_time) - launch_time_);
}

void Monitor::AddPendingRecord(RequestHandle request, int64_t event_time, std::u16string url) {
  if (pending_.contains(request)) return;
  // Handles only grow, so the first is the oldest.
  if (pending_.size() >= kMaxPendingRecords) pending_.erase(pending_.begin());
  pending_[request] = {.url = std::move(url), .startTime = SinceLaunch(event_time)};
}

void Monitor::SetResponse(RequestHandle request, uint32_t byte_count, int64_t event_time) {
  const auto found = pending_.find(request);
  if (found == pending_.end()) return;
  found->second.endTime = SinceLaunch(event_time);
  found->second.byteCount = byte_count;
}

void Monitor::CompleteRecord(RequestHandle request, std::u16string_view code,
                             std::u16string_view mime) {
  const auto found = pending_.find(request);
  if (found == pending_.end()) return;
  found->second.mime = Cut(mime, RequestRecord::kMimeLength);
  found->second.code = Cut(code, RequestRecord::kCodeLength);
  AddFinished(std::move(found->second));
  pending_.erase(found);
}

void Monitor::AddFinished(RequestRecord record) {
  auto& list = finished_[kFinishedType];
  if (list.size() >= kMaxRecords) list.pop_front();
  list.push_back(std::move(record));
}

}  // namespace velmo
