#include "webapp/common/securityorigin.h"

#include <algorithm>
#include <cassert>

#include "platform/base/settings.h"

namespace velmo {
namespace {

constexpr std::u16string_view kAuthorityEnds = u"/?#";

bool IsSchemeCharacter(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
         (unit >= u'0' && unit <= u'9') || unit == u'+' || unit == u'-' || unit == u'.';
}

// Where the slashes after "scheme:" begin, when the text starts with "scheme://" or with "//".
size_t FindAuthoritySlashes(std::u16string_view url) {
  if (url.starts_with(u"//")) return 0;
  const size_t colon = url.find(u':');
  if (colon == 0 || colon == url.npos || url.substr(colon + 1, 2) != u"//") return url.npos;
  for (size_t i = 0; i < colon; ++i) {
    if (!IsSchemeCharacter(url[i])) return url.npos;
  }
  return colon + 1;
}

// A text with an authority ends its origin at the first "/", "?" or "#" behind it, so a URL that
// travels in the query cannot lend its origin to the page. Any other text is cut at its first
// slash; a site-relative path thus has the empty origin.
size_t FindOriginEnd(std::u16string_view url) {
  const size_t slashes = FindAuthoritySlashes(url);
  if (slashes == url.npos) return std::min(url.find(u'/'), url.size());
  const size_t authority = url.find_first_not_of(u'/', slashes);
  if (authority == url.npos) return url.size();
  return std::min(url.find_first_of(kAuthorityEnds, authority), url.size());
}

}  // namespace

bool UrlOrigin::Parse(std::u16string_view url) {
  url_ = url;
  origin_ = url.substr(0, FindOriginEnd(url));
  initialized_ = true;
  return true;
}

void UrlOrigin::ParseDocument(std::u16string_view url, std::u16string_view origin) {
  Parse(url);
  origin_ = origin;
}

const std::u16string& UrlOrigin::GetOrigin() const {
  assert(initialized_ && "The origin of a URL that was never parsed");
  return origin_;
}

bool UrlOrigin::IsVmOrigin() const {
  return initialized_ &&
         origin_ == UrlOrigin(platform::GetSetting(platform::Setting::kVmUrl)).GetOrigin();
}

}  // namespace velmo
