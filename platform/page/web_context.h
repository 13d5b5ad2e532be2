#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/page/calling_document.h"

namespace velmo::platform {

// What holds for every view of the process: the one web context, with its cookies and disk cache
// in the XDG folders, and the hooks that the runtime installs.

// Starts a web process for the next view that opens with a process of its own, so that it comes
// up while the caller does other work: the sandboxed start takes a good part of a launch. The
// process waits in a hidden view of its own, which that view takes over; one at a time.
void StartWebProcessEarly();

// Cookies from sites other than the page's are accepted while this is on, and refused otherwise.
// Off at start.
void SetThirdPartyCookiesAccepted(bool accepted);

// Called with the calling document before every call that a page makes to its external object, in
// every view and frame. An empty function removes it.
using ExternalAccessHook = std::function<void(const CallingDocument& caller)>;
void SetExternalAccessHook(ExternalAccessHook hook);

// A local copy of a picture that some page has loaded, as a native path. The store keeps the
// pictures seen last, up to a bounded total size.
std::optional<std::string> FindCachedPicture(std::u16string_view url);

}  // namespace velmo::platform
