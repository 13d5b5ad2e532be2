#include "webapp/wallpaper/wallpaper_report.h"

#include <list>
#include <memory>
#include <string>

#include "platform/base/delete_soon.h"
#include "platform/base/settings.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "webapp/common/http_library.h"
#include "webapp/common/log.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/url_helpers.h"
#include "webapp/host_calls.h"
#include "webapp/interfaces/window_directory.h"

namespace velmo {
namespace {

constexpr char kReportLogTag[] = "WallpaperReport";
constexpr char16_t kReportPath[] =
    u"/velmo2app_wallpaper_report?tag=99999&uin=$UIN$&clientkey=$KEY$&keyindex=18&picid=$ID$"
    u"&picname=$NAME$";
constexpr int kHttpOk = 200;

// Each request lives here until its completion. Never destroyed, so that no request is ended by
// the order in which the process ends its statics.
std::list<HttpTransfer>& PendingReports() {
  static auto* const reports = new std::list<HttpTransfer>;
  return *reports;
}

// The URL as it may be logged: the client key is a secret.
std::string WithoutClientKey(std::string url) {
  const size_t key = url.find("clientkey=");
  if (key == std::string::npos) return url;
  const size_t value = key + std::string_view("clientkey=").size();
  url.erase(value, url.find('&', value) - value);
  return url;
}

// Wakes the loop now and then, since the loop sleeps until a message comes and the answers of the
// requests come as none.
class LoopWaker final : public platform::Window {
 public:
  LoopWaker() {
    CreateWindow({.kind = platform::WindowKind::kMessageOnly});
    platform::SetTimer(handle(), kWakeTimerId, kWakeIntervalMs);
  }

  std::optional<intptr_t> ProcessWindowMessage(const platform::Message&) override { return 0; }

 private:
  static constexpr uintptr_t kWakeTimerId = 1;
  static constexpr uint32_t kWakeIntervalMs = 20;
};

void OnReportDone(std::list<HttpTransfer>::iterator report, const HttpResponse& response) {
  const int code = response.GetCode();
  const std::string body(response.GetBody());
  LogPrint(LogLevel::kWarning, kReportLogTag, " nHttpCode = %d", code);
  LogPrint(LogLevel::kWarning, kReportLogTag, " HttpBody = %s", body.c_str());
  if (code != kHttpOk) {
    LogPrint(LogLevel::kWarning, kReportLogTag, " nHttpErrorCode = %d", code);
    LogPrint(LogLevel::kWarning, kReportLogTag, " HttpErrorBody = %s", body.c_str());
  }
  PendingReports().erase(report);
}

}  // namespace

std::optional<WallpaperReporter> GetWallpaperReporter() {
  WindowDirectory* windows = WindowDirectory::Get();
  const RunInfo* window = windows ? windows->GetWebAppRunInfo(kWallpaperStoreId) : nullptr;
  if (!window) return std::nullopt;
  return WallpaperReporter{.class_id = window->classId, .client_key = window->appInfo->clientKey};
}

void SendWallpaperReport(const WallpaperReporter& reporter, int32_t picture_id,
                         std::u16string_view picture_name) {
  uint32_t status = 0;
  GetLoginStatuCall(status, reporter.class_id);
  if (status != kLoginStatusOnline || picture_id <= 0) return;

  uint32_t account = 0;
  GetCurrentAccountCall(account, kDefaultClassId);
  const std::u16string url =
      platform::GetSetting(platform::Setting::kLoginUrl) +
      FillPlaceholders(kReportPath, {{u"$UIN$", NumberToWide(account)},
                                     {u"$KEY$", reporter.client_key},
                                     {u"$ID$", NumberToWide(picture_id)},
                                     {u"$NAME$", Utf8ToWide(UrlEncode(WideToUtf8(picture_name)))}});
  const std::string header =
      "Referer:" + WideToUtf8(platform::GetSetting(platform::Setting::kAppStoreCgiUrl));

  std::list<HttpTransfer>& reports = PendingReports();
  const auto report = reports.emplace(reports.end());
  const bool started = report->Get(url, header.c_str(), [report](const HttpResponse& response) {
    OnReportDone(report, response);
  });
  LogPrint(LogLevel::kWarning, kReportLogTag, "strUrlUtf8 %s",
           WithoutClientKey(WideToUtf8(url)).c_str());
  LogPrint(LogLevel::kWarning, kReportLogTag, "strHeaderUtf8 %s", header.c_str());
  LogPrint(LogLevel::kWarning, kReportLogTag, " moxAsyncGet result = %d", started ? 1 : 0);
  if (!started) reports.erase(report);
}

void FinishWallpaperReports(std::chrono::milliseconds bound) {
  if (PendingReports().empty()) return;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  const LoopWaker waker;
  // The shell's quit comes before this wait, as its last window closes; it is kept for the
  // shell's own loop.
  bool quit = false;
  {
    const platform::NestedLoop nested;
    while (!PendingReports().empty() && std::chrono::steady_clock::now() < deadline) {
      platform::Message message;
      if (platform::GetMessage(message)) {
        platform::DispatchMessage(message);
      } else {
        quit = true;
      }
    }
  }
  if (quit) platform::PostQuitMessage();
}

size_t GetPendingWallpaperReports() { return PendingReports().size(); }

}  // namespace velmo
