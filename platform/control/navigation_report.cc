#include "platform/control/navigation_report.h"

#include <string>

#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/base/text.h"
#include "platform/base/url.h"
#include "platform/control/browser_control.h"

namespace velmo::platform {
namespace {

// Settings hold base URLs of the form "scheme://host".
bool Contains(std::u16string_view lower_url, Setting setting) {
  const std::u16string base = ToLowerCase(GetSetting(setting));
  return !base.empty() && lower_url.find(base) != std::u16string_view::npos;
}

}  // namespace

std::u16string_view GetLoadingText(std::u16string_view url, bool top_level) {
  const std::u16string lower = ToLowerCase(url);
  if (lower == u"about:blank") return {};
  if (top_level)
    return Contains(lower, Setting::kVmUrl) ? kLoadingFrameText : std::u16string_view();
  return Contains(lower, Setting::kLoginUrl) ? kLoadingLoginText : kLoadingAppText;
}

bool IsReportedNavigateStatus(uint32_t status) {
  if (status & 0x80000000) return IsUrlMonikerStatus(status);
  return (status >= 400 && status <= 417) || (status >= 500 && status <= 505);
}

void LogNavigateError(uint32_t status, uint32_t app_id, std::u16string_view reason) {
  // The engine's words may quote the address.
  const std::string words = WideToUtf8(RemoveKeysFromUrl(reason));
  LogPrint(LogLevel::kInfo, "WebApp", "NavigateError status:%08x, HttpError:%08x, appID:%lu%s%s",
           status, status & 0x7FFFFFFF, static_cast<unsigned long>(app_id),
           words.empty() ? "" : ", reason: ", words.c_str());
}

}  // namespace velmo::platform
