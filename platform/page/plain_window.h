#pragma once

#include <webkit2/webkit2.h>

namespace velmo::platform {

// A window of the page layer's own for a page that asks for a new window which the runtime
// declines: a toolkit window with a view related to the opener's, so that the opener's script can
// reach it, and with no external object. It closes when its page asks or its window is closed.
// Gives the new view to the engine, which shows it when it is ready.
WebKitWebView* OpenPlainWindow(WebKitWebView* opener);

}  // namespace velmo::platform
