#pragma once

// The privacy preferences of the zones, which decide what cookies the pages of the process keep.
// The control asks before each top-level navigation, through a replaceable function, and applies
// the answer for third-party cookies of the Internet zone to the web context.

#include <cstdint>
#include <string_view>

namespace velmo::platform {

enum class UrlZone : uint32_t { kLocalMachine = 0, kIntranet = 1, kTrusted = 2, kInternet = 3 };
enum class PrivacyType : uint32_t { kFirstParty = 0, kThirdParty = 1 };

inline constexpr uint32_t kPrivacyTemplateCustom = 100;
inline constexpr uint32_t kPrivacyTemplateAdvanced = 101;

inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorMoreData = 234;
inline constexpr uint32_t kErrorInvalidParameter = 87;

// Writes the preference text with its terminator. With a buffer too small for it, `length` is set
// to the size that it needs, terminator included, and kErrorMoreData is the answer. `template_id`
// may be null.
using ZonePreferenceQuery = uint32_t (*)(UrlZone zone, PrivacyType type, uint32_t* template_id,
                                         char16_t* buffer, uint32_t* length);

// What the control calls: the function in the slot.
uint32_t QueryZonePreference(UrlZone zone, PrivacyType type, uint32_t* template_id,
                             char16_t* buffer, uint32_t* length);

// Gives the function that was in the slot; null puts the standard one back.
ZonePreferenceQuery ReplaceZonePreferenceQuery(ZonePreferenceQuery query);

// The standard answers: third-party cookies of the Internet zone are refused, all others kept.
uint32_t GetStandardZonePreference(UrlZone zone, PrivacyType type, uint32_t* template_id,
                                   char16_t* buffer, uint32_t* length);

// Whether a preference text accepts every cookie of its kind ("always=a").
bool PreferenceAcceptsAll(std::u16string_view preference);

// Asks for the Internet zone's third-party preference and applies it to the web context.
void ApplyCookiePolicy();

}  // namespace velmo::platform
