#pragma once

#include <string>
#include <string_view>

namespace velmo::platform {

// The host that the browser engine would contact for an http or https URL, in lower case. Empty for
// every other URL.
std::u16string GetWebHost(std::u16string_view url);

inline bool IsWebUrl(std::u16string_view url) { return !GetWebHost(url).empty(); }

// Hands an http or https URL to the user's browser. False for every other URL; whether the browser
// starts is not known yet when this returns.
bool OpenInDefaultBrowser(std::u16string_view url);

// The text with the values of its `clientkey` and `key` parameters left out, for logs and records.
std::u16string RemoveKeysFromUrl(std::u16string_view url);

}  // namespace velmo::platform
