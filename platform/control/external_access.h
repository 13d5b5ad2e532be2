#pragma once

// Every call that a page makes to its external object first passes the calling document to the
// function in this slot, in every view and frame of the process.

#include "platform/page/calling_document.h"

namespace velmo::platform {

using ExternalAccessFunction = void (*)(const CallingDocument& caller);

// Gives the function that was in the slot; null puts the standard one, which does nothing, back.
ExternalAccessFunction ReplaceExternalAccessFunction(ExternalAccessFunction function);

// What the control's pages call. The first control that is made connects it to the web context.
void OnExternalAccess(const CallingDocument& caller);
void ConnectExternalAccess();

}  // namespace velmo::platform
