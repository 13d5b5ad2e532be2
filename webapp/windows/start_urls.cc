#include "webapp/windows/start_urls.h"

#include "platform/base/settings.h"
#include "platform/base/text.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/url_helpers.h"

namespace velmo {
namespace {

using platform::Setting;

constexpr std::u16string_view kTerminal = u"1";
constexpr std::u16string_view kLanguage = u"2052";

constexpr std::u16string_view kAppStorePath =
    u"/appstore?clientuin=$UIN$&clientkey=$KEY$&terminal=$terminal$&lang=$lang$&keyindex=18";
constexpr std::u16string_view kPersonalCenterPath =
    u"/velmo2app_mycenter?clientuin=$UIN$&clientkey=$KEY$&fuin=$FUIN$&terminal=$terminal$"
    u"&lang=$lang$&keyindex=18&ts=$TIME$";
constexpr std::u16string_view kRatingPath =
    u"/velmoscore?clientuin=$UIN$&clientkey=$KEY$&appid=$appid$&keyindex=18";
constexpr std::u16string_view kReportPath =
    u"/velmoreport?clientuin=$UIN$&clientkey=$KEY$&keyindex=18&application_name=$appName$"
    u"&url=$appURL$";

// App ids are printed as signed numbers, as the services have always received them.
std::u16string Signed(uint32_t number) { return NumberToWide(static_cast<int32_t>(number)); }

std::u16string Url(Setting host, std::u16string_view path) {
  return platform::GetSetting(host) + std::u16string(path);
}

// A launch-line value as the page reads it from the query. The line may carry it percent-encoded,
// as it must to hold "&", and the page has always read it decoded.
std::u16string AsThePageReadsIt(std::u16string_view launch_value) {
  return Utf8ToWide(UrlDecode(WideToUtf8(launch_value)));
}

// What the app store shows when neither an app nor a class id was asked for, before it is encoded
// whole: no launch-line value may add a parameter or a fragment to the start URL.
std::u16string GetAppStoreParam(const RunInfo& run) {
  if (!run.appStoreParam.empty()) return AsThePageReadsIt(run.appStoreParam);
  if (run.pushParam.starts_with(u'{')) return run.pushParam;
  return u"{method:'pushparam',info:'" + run.pushParam + u"'}";
}

std::u16string GetAppStoreTemplate(const RunInfo& run) {
  std::u16string path(kAppStorePath);
  if (run.targetAppId != 0) return path + u"&velmo_appid=$appid$";
  if (run.launchClassId != kDefaultClassId) return path + u"&velmo_classid=$classid$";
  return path + u"&mp=$appstoreparam$";
}

std::u16string Encoded(std::u16string_view text) { return Utf8ToWide(UrlEncode(WideToUtf8(text))); }

}  // namespace

std::u16string FillAppPlaceholders(std::u16string_view url, const RunInfo& run) {
  const AppInfoRecord& info = *run.appInfo;
  return FillPlaceholders(url, {
                                   {u"$appid$", Signed(run.appId)},
                                   {u"$UIN$", NumberToWide(info.userNumber)},
                                   {u"$KEY$", info.clientKey},
                                   {u"$need_login$", info.needLogin},
                                   {u"$terminal$", kTerminal},
                                   {u"$lang$", kLanguage},
                                   {u"$pushparam$", run.pushParam.empty() ? u"0" : u"1"},
                               });
}

void UseVmPage(std::u16string& url) { url = platform::ReplaceAll(url, u"index", u"vm"); }

std::u16string MakeAppStoreUrl(const RunInfo& run) {
  const AppInfoRecord& info = *run.appInfo;
  return FillPlaceholders(Url(Setting::kLoginUrl, GetAppStoreTemplate(run)),
                          {
                              {u"$appid$", Signed(run.targetAppId)},
                              {u"$classid$", NumberToWide(run.launchClassId)},
                              {u"$UIN$", NumberToWide(info.userNumber)},
                              {u"$KEY$", info.clientKey},
                              {u"$need_login$", info.needLogin},
                              {u"$terminal$", kTerminal},
                              {u"$lang$", kLanguage},
                              {u"$appstoreparam$", EncodeUriComponent(GetAppStoreParam(run))},
                          });
}

std::u16string MakePersonalCenterUrl(const RunInfo& run, uint32_t tick) {
  const AppInfoRecord& info = *run.appInfo;
  return FillPlaceholders(Url(Setting::kLoginUrl, kPersonalCenterPath),
                          {
                              {u"$UIN$", NumberToWide(info.userNumber)},
                              {u"$KEY$", info.clientKey},
                              {u"$need_login$", info.needLogin},
                              {u"$terminal$", kTerminal},
                              {u"$lang$", kLanguage},
                              {u"$FUIN$", EncodeUriComponent(AsThePageReadsIt(run.appStoreParam))},
                              {u"$TIME$", NumberToWide(tick)},
                          });
}

std::u16string MakeRatingUrl(const RunInfo& opener) {
  const AppInfoRecord& info = *opener.appInfo;
  return FillPlaceholders(Url(Setting::kLoginUrl, kRatingPath),
                          {
                              {u"$appid$", Signed(opener.appId)},
                              {u"$UIN$", NumberToWide(info.userNumber)},
                              {u"$KEY$", info.clientKey},
                          });
}

std::u16string MakeReportUrl(const AppInfoRecord& user, std::u16string_view app_name,
                             std::u16string_view app_url) {
  return FillPlaceholders(Url(Setting::kKixLoginUrl, kReportPath),
                          {
                              {u"$UIN$", NumberToWide(user.userNumber)},
                              {u"$KEY$", user.clientKey},
                              {u"$appName$", Encoded(app_name)},
                              {u"$appURL$", Encoded(app_url)},
                          });
}

void AppendTokenToUrl(std::u16string& url, uint32_t token) {
  const bool has_more = url.find(u'?') != url.npos || url.find(u'#') != url.npos;
  url += has_more ? u'&' : u'?';
  url += u"clienttoken=" + NumberToWide(token);
}

std::u16string GetBlankPageUrl() { return Url(Setting::kVmUrl, u"/blank.html"); }

std::u16string GetPreloadPageUrl() { return Url(Setting::kAppStoreUrl, u"/preload.html"); }

}  // namespace velmo
