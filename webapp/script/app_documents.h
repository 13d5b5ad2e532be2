#pragma once

#include <string>
#include <string_view>

#include "platform/page/calling_document.h"

namespace velmo {

// Which documents of a window are its app's own. The top document of each page is, and so is every
// frame of the top document's origin. A window whose start page is the platform's VM page also owns
// the frames of the page that the VM page shows, whose address follows "/vm.html" in the start URL
// (the wallpaper store's settings page is one), while the VM page is on top. Every other frame is a
// guest, an advertisement or a widget that the app embeds, which must not act as the app.
bool IsAppDocument(const platform::CallingDocument& caller, std::u16string_view start_url);

// "scheme://host[:port]" of an http or https URL as a browser gives a document's origin: in lower
// case, without userinfo and without the scheme's default port. Empty for any other text.
std::u16string GetWebOrigin(std::u16string_view url);

}  // namespace velmo
