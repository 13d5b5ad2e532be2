#include "webapp/browser/monitor.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/wait.h"
#include "tests/webapp/browser/report_reader.h"
#include "webapp/browser/event_controllor.h"
#include "webapp/browser/json_report.h"
#include "webapp/browser/monitor_mgr.h"
#include "webapp/browser/start_up_monitor.h"
#include "webapp/interfaces/window_directory.h"

namespace velmo {
namespace {

using platform::RequestHandle;
using platform::RequestStatus;

constexpr uint64_t kLaunchTime = 1'700'000'000'000;

class OneWindow final : public WindowDirectory {
 public:
  OneWindow() { run_info.startTime = kLaunchTime; }
  RunInfo* GetWebAppRunInfo(uint32_t) override { return &run_info; }
  bool IsExitRequested() const override { return false; }
  void SetEngineIdle(bool) override {}

  RunInfo run_info;
};

// What the engine's own callback was told.
std::vector<RequestStatus> engine_steps;

void EngineCallback(RequestHandle, uintptr_t, RequestStatus status, const void*, uint32_t) {
  engine_steps.push_back(status);
}

// An engine that installs its callback after the monitor came up, as a browser does.
class MonitorTest : public testing::Test {
 protected:
  void SetUp() override {
    engine_steps.clear();
    ASSERT_EQ(MonitorMgr::Instance().EnableMonitor(StartUpMonitor::kName, true), 1);
    session_ = platform::OpenSession(0);
    platform::SetStatusCallback(session_, &EngineCallback);
  }
  void TearDown() override { platform::CloseSession(session_); }

  RequestHandle Load(const std::string& url, unsigned status, std::vector<uint64_t> received,
                     int64_t sent_at = 100) {
    const RequestHandle request = platform::BeginRequest(session_, "GET", url, "Accept: */*\r\n",
                                                         kLaunchTime + sent_at);
    platform::ReportResponse(request, status, "text/html; charset=utf-8");
    int64_t at = sent_at;
    for (const uint64_t bytes : received)
      platform::ReportBytesReceived(request, bytes, kLaunchTime + (at += 10));
    platform::ReportComplete(request);
    return request;
  }

  RefPtr<IJsonParam> TakeReport() {
    RefPtr<IJsonParam> report = NewReportObject();
    EXPECT_EQ(MonitorMgr::Instance().GetMonitorLog(StartUpMonitor::kName, 0, report.get()), kOk);
    return report;
  }

  OneWindow window_;
  platform::SessionHandle session_{};
};

TEST_F(MonitorTest, RecordsEachRequestAsHostAndPathWithoutKeys) {
  Load("http://app.localhost:8080/start/index.html?clientkey=SECRET&x=1", 200, {100, 2048});
  Load("http://cdn.localhost/logo.png", 404, {7}, 300);

  const RefPtr<IJsonParam> report = TakeReport();
  Dispatch* log = report->AsDispatch();
  EXPECT_EQ(test::ReadText(log, u"type"), u"startTime");
  EXPECT_EQ(test::ReadNumber(log, u"count"), 2);
  EXPECT_EQ(test::ReadText(log, u"startUpTime"), u"1700000000000");
  Dispatch* first = test::ReadElement(test::ReadObject(log, u"data"), 0);
  EXPECT_EQ(test::ReadText(first, u"url"), u"app.localhost:8080/start/index.html?clientkey=&x=1");
  EXPECT_EQ(test::ReadText(first, u"code"), u"200");
  EXPECT_EQ(test::ReadText(first, u"mime"), u"text/html; charset=utf-8");
  EXPECT_EQ(test::ReadNumber(first, u"startTime"), 100);
  EXPECT_EQ(test::ReadNumber(first, u"endTime"), 120) << "the last notification counts";
  EXPECT_EQ(test::ReadNumber(first, u"byteCount"), 2048);
  Dispatch* second = test::ReadElement(test::ReadObject(log, u"data"), 1);
  EXPECT_EQ(test::ReadText(second, u"url"), u"cdn.localhost/logo.png");
  EXPECT_EQ(test::ReadText(second, u"code"), u"404");

  const std::vector<RequestStatus> one_load = {
      RequestStatus::kRequestSent, RequestStatus::kResponseReceived,
      RequestStatus::kResponseReceived, RequestStatus::kRequestComplete};
  ASSERT_EQ(engine_steps.size(), 7u) << "the engine's own callback still hears every step";
  EXPECT_TRUE(std::equal(one_load.begin(), one_load.end(), engine_steps.begin()));
}

TEST_F(MonitorTest, ReportsOnceInTheProcess) {
  Load("http://app.localhost/a", 200, {1});
  TakeReport();
  Load("http://app.localhost/b", 200, {1});
  EXPECT_EQ(test::CountMembers(TakeReport()->AsDispatch()), 0u);
}

TEST_F(MonitorTest, AReportBeforeAnyCompletionIsEmptyAndUsesTheReportUp) {
  EXPECT_EQ(test::CountMembers(TakeReport()->AsDispatch()), 0u);
  Load("http://app.localhost/a", 200, {1});
  EXPECT_EQ(test::CountMembers(TakeReport()->AsDispatch()), 0u);
}

TEST_F(MonitorTest, TheLoadingMarkerFollowsTheRequestsBeforeIt) {
  Load("http://app.localhost/a", 200, {1});
  EventControllor::Instance().FireEvent(kRemoveLoadingEvent);
  const RefPtr<IJsonParam> report = TakeReport();
  Dispatch* data = test::ReadObject(report->AsDispatch(), u"data");
  Dispatch* marker = test::ReadElement(data, 1);
  EXPECT_EQ(test::ReadText(marker, u"url"), u"velmo://removeloading");
  EXPECT_EQ(test::ReadText(marker, u"code"), u"");
  EXPECT_EQ(test::ReadNumber(marker, u"startTime"), 0);
  EXPECT_EQ(test::ReadNumber(marker, u"byteCount"), 0);
}

TEST_F(MonitorTest, ARedirectFilesTwoRecordsForOneHandle) {
  const RequestHandle request =
      platform::BeginRequest(session_, "GET", "http://app.localhost/old", "", kLaunchTime + 5);
  platform::ReportResponse(request, 302, "text/plain");
  platform::ReportRedirect(request, "http://app.localhost/new", kLaunchTime + 9);
  platform::ReportResponse(request, 200, "text/html");
  platform::ReportComplete(request);
  const RefPtr<IJsonParam> report = TakeReport();
  Dispatch* log = report->AsDispatch();
  ASSERT_EQ(test::ReadNumber(log, u"count"), 2);
  Dispatch* data = test::ReadObject(log, u"data");
  EXPECT_EQ(test::ReadText(test::ReadElement(data, 0), u"code"), u"302");
  EXPECT_EQ(test::ReadText(test::ReadElement(data, 1), u"url"), u"app.localhost/new");
  EXPECT_EQ(test::ReadNumber(test::ReadElement(data, 1), u"startTime"), 9);
}

TEST_F(MonitorTest, StepsFromAnotherThreadArriveThroughTheWindow) {
  std::thread worker([&] { Load("http://app.localhost/worker?key=K", 200, {64}); });
  worker.join();
  test::DispatchQueuedMessages();
  const RefPtr<IJsonParam> report = TakeReport();
  Dispatch* first = test::ReadElement(test::ReadObject(report->AsDispatch(), u"data"), 0);
  EXPECT_EQ(test::ReadText(first, u"url"), u"app.localhost/worker?key=");
  EXPECT_EQ(test::ReadNumber(first, u"byteCount"), 64);
}

TEST_F(MonitorTest, RecordingOffStillPassesEveryStepOn) {
  EXPECT_EQ(MonitorMgr::Instance().EnableMonitor(StartUpMonitor::kName, false), 1);
  Load("http://app.localhost/a", 200, {1});
  EXPECT_EQ(engine_steps.size(), 3u);
  ASSERT_EQ(MonitorMgr::Instance().EnableMonitor(StartUpMonitor::kName, true), 1);
  Load("http://app.localhost/b", 200, {1});
  EXPECT_EQ(test::ReadNumber(TakeReport()->AsDispatch(), u"count"), 1);
}

TEST_F(MonitorTest, KeepsABoundedNumberOfRecords) {
  for (size_t i = 0; i <= Monitor::kMaxRecords; ++i)
    Load("http://app.localhost/" + std::to_string(i), 200, {});
  const RefPtr<IJsonParam> report = TakeReport();
  Dispatch* log = report->AsDispatch();
  EXPECT_EQ(test::ReadNumber(log, u"count"), static_cast<int64_t>(Monitor::kMaxRecords));
  EXPECT_EQ(test::ReadText(test::ReadElement(test::ReadObject(log, u"data"), 0), u"url"),
            u"app.localhost/1");
}

TEST_F(MonitorTest, RemovingTheHookGivesTheEngineItsCallbackBack) {
  UninstallWinInetHook();
  EXPECT_EQ(platform::SetStatusCallback(session_, nullptr), &EngineCallback);
}

TEST(MonitorMgr, KnowsOnlyTheStartUpMonitor) {
  MonitorMgr& monitors = MonitorMgr::Instance();
  const RefPtr<IJsonParam> report = NewReportObject();
  EXPECT_EQ(monitors.EnableMonitor(u"memory", true), 0);
  EXPECT_EQ(monitors.GetMonitorLog(StartUpMonitor::kName, 0, report.get()), kOkFalse);
  EXPECT_EQ(monitors.GetMonitorLog(StartUpMonitor::kName, 0, nullptr), kNullPointer);
  EXPECT_EQ(monitors.EnableMonitor(StartUpMonitor::kName, true), 1);
  EXPECT_EQ(monitors.EnableMonitor(StartUpMonitor::kName, true), 1);
  EXPECT_TRUE(IsRecording());
  EXPECT_EQ(monitors.EnableMonitor(StartUpMonitor::kName, false), 1);
  EXPECT_FALSE(IsRecording());
  EXPECT_EQ(monitors.GetMonitorLog(StartUpMonitor::kName, 0, report.get()), kOkFalse);
}

}  // namespace
}  // namespace velmo
