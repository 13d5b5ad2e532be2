/*
 * Tasks travel as the payload of messages posted to a message-only window, so whichever loop
 * dispatches its messages runs them.
 */
#include "shell/task_window.h"

#include "platform/window/message_loop.h"

namespace velmo::shell {
namespace {

constexpr platform::MessageId kMsgTask = platform::kMsgUser;
constexpr platform::MessageId kMsgMark = platform::kMsgUser + 1;

}  // namespace

TaskWindow::TaskWindow() { CreateWindow({.kind = platform::WindowKind::kMessageOnly}); }

TaskWindow::~TaskWindow() = default;

void TaskWindow::Post(std::function<void()> task) {
  platform::PostMessage(handle(), kMsgTask, 0, 0, std::move(task));
}

void TaskWindow::RunQueuedMessages(const std::function<void(const platform::Message&)>& dispatch) {
  marked_ = false;
  // The mark queues behind what is already waiting, so that has run once the mark arrives;
  // dispatch must deliver it to this window, or the loop never ends.
  platform::PostMessage(handle(), kMsgMark);
  platform::Message message;
  while (!marked_) {
    // A quit message that arrives meanwhile has nothing left to end.
    if (platform::GetMessage(message)) dispatch(message);
  }
}

std::optional<intptr_t> TaskWindow::ProcessWindowMessage(const platform::Message& message) {
  if (message.id == kMsgMark) {
    marked_ = true;
    return 0;
  }
  if (message.id != kMsgTask) return std::nullopt;
  // The mark is handled above this test, so RunQueuedMessages() still ends after Close().
  if (closed_) return 0;
  if (const auto* task = std::any_cast<std::function<void()>>(&message.payload)) (*task)();
  return 0;
}

}  // namespace velmo::shell
