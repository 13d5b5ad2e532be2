#pragma once

// The entry points of libwebapp.so. A shell finds them by name, `dlsym(library, "Run")` being a
// `decltype(&Run)`, and calls them on its user-interface thread.

#include <cstdint>

#include "platform/base/window_handle.h"
#include "sdk/inc/host_link.h"

namespace velmo {

class VLCtrlBase;

extern "C" {

// False for a null link. The link must stay valid until Cleanup.
bool Startup(HostLink* host_link, uint32_t default_class_id);

// True when a new window was opened. An app that runs already is relaunched and activated instead.
// The launch line, "key=value&key=value", may be null.
bool Run(uint32_t app_id, int32_t class_id, const char16_t* launch_line);

// Delivers a late reply or an event. Always true.
bool OnResult(ResultPacket* packet);

// Closes every window, also from under a modal one. Always false.
bool Exit(uint32_t unused);

// Forgets the link. The library may be unloaded once no call into it is on the stack. Always true.
bool Cleanup();

// Always 0.
uint32_t OnCallAPI();

// Leaves `element` alone when the frame has no control of that id.
void GetWindowElementByID(platform::WindowHandle frame, uint32_t element_id, VLCtrlBase** element);

}  // extern "C"

}  // namespace velmo
