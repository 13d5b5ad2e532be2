#pragma once

#include <functional>
#include <optional>

#include "platform/window/window.h"

namespace velmo::shell {

// Runs tasks from the message loop, in the order they were posted: commands from standard input
// and the host's late replies. Being messages, they also run under a modal window's loop. Tasks
// that are still queued when the window goes are dropped.
class TaskWindow final : public platform::Window {
 public:
  TaskWindow();
  ~TaskWindow() override;

  void Post(std::function<void()> task);

  // Tasks that arrive from now on are dropped.
  void Close() { closed_ = true; }

  // Runs what is queued now, and what that queues before the loop gets back here.
  void RunQueuedMessages(const std::function<void(const platform::Message&)>& dispatch);

  std::optional<intptr_t> ProcessWindowMessage(const platform::Message& message) override;

 private:
  bool marked_ = false;
  bool closed_ = false;
};

}  // namespace velmo::shell
