#pragma once

#include "platform/automation/dispatch.h"
#include "platform/page/page_events.h"

namespace velmo::platform {

// The event object of a script error, as the container's command target receives it with
// kCommandShowScriptError. Its properties are "errorLine", "errorCharacter", "errorCode",
// "errorMessage" and "errorUrl"; the code is always 0, since pages report none.
Dispatch* MakeScriptErrorEvent(const ScriptError& error);

}  // namespace velmo::platform
