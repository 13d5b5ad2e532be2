#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

namespace velmo::platform {

// Keeps a local copy of a picture that a page has loaded, when the response was one. The copies
// live in a folder of the cache for this process alone, the last ones seen up to a bounded total.
// Private to the page layer; web_context.h answers the lookups.
// Whether a response of this type is a picture, which KeepPicture keeps.
bool IsPicture(std::u16string_view mime_type);
void KeepPicture(const std::string& url, std::u16string_view mime_type, const guchar* bytes,
                 size_t size);

std::optional<std::string> FindPicture(std::u16string_view url);

}  // namespace velmo::platform
