#include "webapp/launch.h"

#include "platform/base/clock.h"
#include "webapp/common/log.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/url_helpers.h"

namespace velmo {
namespace {

constexpr size_t kMaxLaunchLineLength = 1023;

template <typename Number>
Number GetNumber(const LaunchQuery& query, std::u16string_view key, Number fallback) {
  const std::u16string value = query.Get(key);
  return value.empty() ? fallback : static_cast<Number>(platform::ParseDecimal(value));
}

}  // namespace

bool LaunchQuery::Parse(const char16_t* line) {
  pairs_.clear();
  if (!line || std::u16string_view(line).size() > kMaxLaunchLineLength) return false;
  for (const std::u16string& pair : platform::SplitText(line, u'&')) {
    const size_t equals = pair.find(u'=');
    if (equals == pair.npos) break;
    pairs_[pair.substr(0, equals)] = pair.substr(equals + 1);
  }
  return true;
}

std::u16string LaunchQuery::Get(std::u16string_view key) const {
  std::u16string value;
  TryGet(key, value);
  return value;
}

bool LaunchQuery::TryGet(std::u16string_view key, std::u16string& value) const {
  const auto pair = pairs_.find(key);
  if (pair == pairs_.end()) return false;
  value = pair->second;
  return true;
}

std::unique_ptr<RunInfo> MakeRunInfo(uint32_t app_id, ClassId class_id,
                                     const char16_t* launch_line) {
  LaunchQuery query;
  // A line that does not fit is dropped whole rather than cut, so that no field is half read; the
  // log says so, since the app then opens as if launched with nothing.
  if (!query.Parse(launch_line) && launch_line) {
    LogPrint(LogLevel::kWarning, kLogTag,
             "appID:%u The launch line of %zu characters is too long and was ignored", app_id,
             std::u16string_view(launch_line).size());
  }

  auto run = std::make_unique<RunInfo>();
  run->appId = app_id;
  run->classId = class_id;
  run->launchClassId = GetNumber(query, u"velmo_classid", run->launchClassId);
  run->targetAppId = GetNumber(query, u"velmo_appid", run->targetAppId);
  run->appStoreParam = query.Get(u"velmo_appstoreparam");
  run->pushParam = Utf8ToWide(UrlDecode(WideToUtf8(query.Get(u"pushParam"))));
  run->startSource = query.Get(u"startSource");
  run->startTime = GetNumber<uint64_t>(query, u"startTime", platform::GetProcessCreationTime());
  return run;
}

}  // namespace velmo
