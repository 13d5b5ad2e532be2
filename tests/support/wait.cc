/*
 * Lets a test wait while the message loop keeps running. WaitUntil handles one message between
 * checks of its condition, and the timer of a Ticker keeps messages coming so that the check is
 * repeated. The quit count and the hook outlast a single wait.
 */
#include "tests/support/wait.h"

#include <utility>

#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace velmo::test {
namespace {

constexpr uint32_t kLookAgainMs = 5;

int quit_count = 0;
std::function<bool(const platform::Message&)> loop_hook;

// Wakes the loop for conditions that no message announces.
class Ticker final : public platform::Window {
 public:
  Ticker() {
    CreateWindow({.kind = platform::WindowKind::kMessageOnly});
    platform::SetTimer(handle(), 0, kLookAgainMs);
  }

  std::optional<intptr_t> ProcessWindowMessage(const platform::Message& message) override {
    // Or-ing keeps the mark when a timer message follows it.
    marked |= message.id == platform::kMsgUser;
    return 0;
  }

  bool marked = false;
};

void DispatchOneMessage() {
  platform::Message message;
  if (!platform::GetMessage(message)) {
    // A quit is counted and the loop goes on, so a test can check for it afterwards.
    ++quit_count;
  } else if (!loop_hook || !loop_hook(message)) {
    platform::DispatchMessage(message);
  }
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  Ticker ticker;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    // The condition is checked first, so one that already holds succeeds even with no time left.
    if (std::chrono::steady_clock::now() > deadline) return false;
    DispatchOneMessage();
  }
  return true;
}

void DispatchQueuedMessages() {
  Ticker ticker;
  platform::PostMessage(ticker.handle(), platform::kMsgUser);
  while (!ticker.marked) DispatchOneMessage();
}

int GetQuitCount() { return quit_count; }

void SetLoopHook(std::function<bool(const platform::Message&)> hook) {
  loop_hook = std::move(hook);
}

}  // namespace velmo::test
