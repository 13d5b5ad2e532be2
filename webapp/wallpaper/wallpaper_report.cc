#include "webapp/wallpaper/wallpaper_report.h"

#include <list>
#include <memory>
#include <string>

#include "platform/base/settings.h"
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

void SendWallpaperReport(int32_t picture_id, std::u16string_view picture_name) {
  WindowDirectory* windows = WindowDirectory::Get();
  const RunInfo* window = windows ? windows->GetWebAppRunInfo(kWallpaperStoreId) : nullptr;
  if (!window) return;
  uint32_t status = 0;
  GetLoginStatuCall(status, window->classId);
  if (status != kLoginStatusOnline || picture_id <= 0) return;

  uint32_t account = 0;
  GetCurrentAccountCall(account, kDefaultClassId);
  const std::u16string url =
      platform::GetSetting(platform::Setting::kLoginUrl) +
      FillPlaceholders(kReportPath, {{u"$UIN$", NumberToWide(account)},
                                     {u"$KEY$", window->appInfo->clientKey},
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

size_t GetPendingWallpaperReports() { return PendingReports().size(); }

}  // namespace velmo
