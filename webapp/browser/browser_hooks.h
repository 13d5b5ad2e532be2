#pragma once

// Two interceptions that hold for every page of the process. The external-access hook tells the
// call gate which document is calling before each call it makes to window.external. The
// cookie-policy override makes the pages accept cookies of sites other than their own while it is
// installed; the window factory installs it with its first window and removes it with its last.

#include <cstdint>

#include "platform/control/external_access.h"
#include "platform/control/privacy.h"

namespace velmo {

class WebCtrl;

// Acts once in the process; every control calls it as it is made.
void InstallExternalHook(WebCtrl* control);
bool IsExternalHookInstalled();
// The replacement: the call gate learns the calling document, then the earlier function runs.
void GetExternalHook(const platform::CallingDocument& caller);

inline constexpr char16_t kAcceptAllPreference[] = u"IE6-P3PV1/settings: always=a";

bool InstallCookiePolicyHook();
void RemoveCookiePolicyHook();
// Forgets an earlier installation without removing it.
void ClearCookiePolicyHook();
bool IsCookiePolicyHookInstalled();
// The replacement of the zone preference query.
uint32_t CookiePolicyHook(platform::UrlZone zone, platform::PrivacyType type, uint32_t* template_id,
                          char16_t* buffer, uint32_t* length);

}  // namespace velmo
