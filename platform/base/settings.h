#pragma once

#include <string>
#include <vector>

namespace velmo::platform {

// The platform's sites. Each has a build default that an environment variable overrides.
enum class Setting {
  kVmUrl,
  kLoginUrl,
  kKixLoginUrl,
  kAppStoreUrl,
  kAppStoreCgiUrl,
  kModulePagesUrl,
  kWallpaperImageUrl,
  kPayDomains,
  kTrustedDomains,
};

// The name of the environment variable, such as "VELMO_VM_URL".
const char* GetSettingName(Setting setting);

// A URL setting reads "scheme://host[:port]".
std::u16string GetSetting(Setting setting);

// The items of a comma-separated setting.
std::vector<std::u16string> GetSettingList(Setting setting);

}  // namespace velmo::platform
