#pragma once

#include <string>
#include <string_view>

#include "platform/base/settings.h"

namespace velmo {

// Keeps letters, digits, ~ ! * ( ) and the apostrophe; every other byte becomes %XX.
std::string UrlEncode(std::string_view text);

// The same, but the apostrophe is encoded too.
std::string PercentEncode(std::string_view text);

// PercentEncode of the text's UTF-8 bytes.
std::u16string EncodeUriComponent(std::u16string_view text);

// "+" becomes a space and %XX a byte; every other byte, raw UTF-8 included, stays as it is.
std::string UrlDecode(std::string_view text);

// The http or https URL's host is the domain or lies below it, in any letter case.
bool IsUrlInDomain(std::u16string_view domain, std::u16string_view url);

// The same for any of the domains that a setting lists.
bool IsUrlInDomains(platform::Setting domains, std::u16string_view url);

}  // namespace velmo
