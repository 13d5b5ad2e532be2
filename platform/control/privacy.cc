#include "platform/control/privacy.h"

#include <array>
#include <atomic>
#include <string>

#include "platform/page/web_context.h"

namespace velmo::platform {
namespace {

constexpr std::u16string_view kAcceptAll = u"always=a";
constexpr std::u16string_view kStandardThirdParty = u"IE6-P3PV1/settings: always=d";
constexpr std::u16string_view kStandardFirstParty = u"IE6-P3PV1/settings: always=a";

// The standard answers of the layer's own privacy settings.
constexpr uint32_t kPrivacyTemplateMedium = 3;

std::atomic<ZonePreferenceQuery> query_slot{&GetStandardZonePreference};

uint32_t WriteText(std::u16string_view text, char16_t* buffer, uint32_t* length) {
  const auto needed = static_cast<uint32_t>(text.size() + 1);
  if (*length < needed) {
    *length = needed;
    return kErrorMoreData;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = u'\0';
  *length = needed;
  return kErrorSuccess;
}

}  // namespace

uint32_t QueryZonePreference(UrlZone zone, PrivacyType type, uint32_t* template_id,
                             char16_t* buffer, uint32_t* length) {
  return query_slot.load()(zone, type, template_id, buffer, length);
}

ZonePreferenceQuery ReplaceZonePreferenceQuery(ZonePreferenceQuery query) {
  return query_slot.exchange(query ? query : &GetStandardZonePreference);
}

uint32_t GetStandardZonePreference(UrlZone zone, PrivacyType type, uint32_t* template_id,
                                   char16_t* buffer, uint32_t* length) {
  if (!buffer || !length) return kErrorInvalidParameter;
  const bool refuse = zone == UrlZone::kInternet && type == PrivacyType::kThirdParty;
  if (template_id) *template_id = kPrivacyTemplateMedium;
  return WriteText(refuse ? kStandardThirdParty : kStandardFirstParty, buffer, length);
}

bool PreferenceAcceptsAll(std::u16string_view preference) {
  return preference.find(kAcceptAll) != std::u16string_view::npos;
}

void ApplyCookiePolicy() {
  std::array<char16_t, 64> buffer{};
  auto length = static_cast<uint32_t>(buffer.size());
  std::u16string text;
  uint32_t result = QueryZonePreference(UrlZone::kInternet, PrivacyType::kThirdParty, nullptr,
                                        buffer.data(), &length);
  if (result == kErrorMoreData && length < 4096) {
    text.resize(length);
    result = QueryZonePreference(UrlZone::kInternet, PrivacyType::kThirdParty, nullptr,
                                 text.data(), &length);
  } else {
    text.assign(buffer.data(), std::char_traits<char16_t>::length(buffer.data()));
  }
  SetThirdPartyCookiesAccepted(result == kErrorSuccess && PreferenceAcceptsAll(text));
}

}  // namespace velmo::platform
