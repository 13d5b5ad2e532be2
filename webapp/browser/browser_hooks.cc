#include "webapp/browser/browser_hooks.h"

#include <atomic>
#include <string_view>

#include "platform/control/external_access.h"
#include "webapp/script/method_filter.h"

namespace velmo {
namespace {

std::atomic<platform::ExternalAccessFunction> saved_external_access = nullptr;
std::atomic<platform::ZonePreferenceQuery> saved_zone_query = nullptr;

}  // namespace

void InstallExternalHook(WebCtrl*) {
  if (saved_external_access) return;
  platform::ConnectExternalAccess();
  saved_external_access = platform::ReplaceExternalAccessFunction(&GetExternalHook);
}

bool IsExternalHookInstalled() { return saved_external_access != nullptr; }

void GetExternalHook(const platform::CallingDocument& caller) {
  MethodFilter::Instance().SetCallingDocument(caller);
  if (const auto saved = saved_external_access.load()) saved(caller);
}

bool InstallCookiePolicyHook() {
  if (saved_zone_query) return true;
  const platform::ZonePreferenceQuery previous =
      platform::ReplaceZonePreferenceQuery(&CookiePolicyHook);
  // After ClearCookiePolicyHook the slot may still hold the override itself.
  saved_zone_query =
      previous == &CookiePolicyHook ? &platform::GetStandardZonePreference : previous;
  platform::ApplyCookiePolicy();
  return true;
}

void RemoveCookiePolicyHook() {
  const platform::ZonePreferenceQuery saved = saved_zone_query.exchange(nullptr);
  if (!saved) return;
  platform::ReplaceZonePreferenceQuery(saved);
  platform::ApplyCookiePolicy();
}

void ClearCookiePolicyHook() { saved_zone_query = nullptr; }

bool IsCookiePolicyHookInstalled() { return saved_zone_query != nullptr; }

uint32_t CookiePolicyHook(platform::UrlZone zone, platform::PrivacyType type, uint32_t* template_id,
                          char16_t* buffer, uint32_t* length) {
  if (zone == platform::UrlZone::kInternet && type == platform::PrivacyType::kThirdParty &&
      buffer && length) {
    constexpr std::u16string_view text = kAcceptAllPreference;
    const auto needed = static_cast<uint32_t>(text.size() + 1);
    if (*length < needed) {
      *length = needed;
      return platform::kErrorMoreData;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = u'\0';
    if (template_id) *template_id = platform::kPrivacyTemplateAdvanced;
    return platform::kErrorSuccess;
  }
  const platform::ZonePreferenceQuery saved = saved_zone_query.load();
  return saved ? saved(zone, type, template_id, buffer, length)
               : platform::GetStandardZonePreference(zone, type, template_id, buffer, length);
}

}  // namespace velmo
