#include "platform/base/settings.h"

#include <cstdlib>

#include "platform/base/text.h"
#include "setting_defaults.h"

namespace velmo::platform {

const char* GetSettingName(Setting setting) {
  return kSettingDefaults[static_cast<size_t>(setting)].variable;
}

std::u16string GetSetting(Setting setting) {
  const char* value = std::getenv(GetSettingName(setting));
  return Utf8ToWide(value ? value : kSettingDefaults[static_cast<size_t>(setting)].value);
}

std::vector<std::u16string> GetSettingList(Setting setting) {
  return SplitText(ReplaceAll(GetSetting(setting), u" ", u""), u',');
}

}  // namespace velmo::platform
