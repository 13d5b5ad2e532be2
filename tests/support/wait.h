#pragma once

#include <chrono>
#include <functional>

#include "sdk/inc/host_link.h"

namespace velmo::test {

// Generous, because it is only ever reached by a test that fails.
inline constexpr std::chrono::seconds kPatience(30);

// Runs the message loop as a shell would until the condition holds. False when time runs out.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout = kPatience);

// Delivers the messages that are queued now.
void DispatchQueuedMessages();

// How many quit messages those two have swallowed.
int GetQuitCount();

// They offer every message to this hook before they dispatch it.
void SetLoopHook(std::function<bool(const platform::Message&)> hook);

}  // namespace velmo::test
