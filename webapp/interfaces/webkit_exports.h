#pragma once

// The exports of the WebKit engine library, which the runtime loads by name.

#include "webapp/interfaces/browser.h"

namespace velmo {

inline constexpr char16_t kWebKitLibraryName[] = u"libvelmo_webkit.so";

// Filters and dispatches one message. False asks the engine to stop processing.
using DispatchCallback = bool (*)(const Message& message);

// Lives only for the call; the engine copies what it keeps.
struct WebkitInitBlock {
  const char16_t* path;  // The folder two levels above the executable's, ending in a backslash.
  DispatchCallback dispatch;
};

extern "C" {

// Non-zero on success. May be called again after WebkitShutDown.
int WebkitInitialize(const WebkitInitBlock* block);

// Lets the engine do its pending work, after each message. Non-zero ends a modal loop.
int WebkitProcessMsg(DispatchCallback callback);

// Non-zero on success. The caller owns the browser.
int WebkitCreateInstance(int reserved, IVLBrowser** browser);

// These bracket a modal loop of the runtime's.
void WebkitStartInnerMessagePump();
void WebkitEndInnerMessagePump();

void WebkitShutDown();

}  // extern "C"

}  // namespace velmo
