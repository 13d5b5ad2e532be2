#pragma once

// Every call that a page makes to its external object first passes the calling document's URL to
// the function in this slot, in every view and frame of the process.

#include <string_view>

namespace velmo::platform {

using ExternalAccessFunction = void (*)(std::u16string_view document_url);

// Gives the function that was in the slot; null puts the standard one, which does nothing, back.
ExternalAccessFunction ReplaceExternalAccessFunction(ExternalAccessFunction function);

// What the control's pages call. The first control that is made connects it to the web context.
void OnExternalAccess(std::u16string_view document_url);
void ConnectExternalAccess();

}  // namespace velmo::platform
