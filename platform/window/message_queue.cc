#include "platform/window/message_queue.h"

#include <glib.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace velmo::platform {

MessageQueue& MessageQueue::Get() {
  // Never destroyed: windows with static storage and other threads use it until the very end.
  static auto* const queue = new MessageQueue;
  return *queue;
}

void MessageQueue::Open(WindowHandle window) {
  const std::lock_guard lock(mutex_);
  open_.insert(window);
}

void MessageQueue::Close(WindowHandle window) {
  {
    const std::lock_guard lock(mutex_);
    open_.erase(window);
  }
  Withdraw([window](const Message& message) { return message.window == window; });
}

bool MessageQueue::Push(Message message) {
  {
    const std::lock_guard lock(mutex_);
    if (!open_.contains(message.window)) return false;
    messages_.push_back(std::move(message));
  }
  g_main_context_wakeup(nullptr);
  return true;
}

std::optional<Message> MessageQueue::Pop() {
  const std::lock_guard lock(mutex_);
  if (messages_.empty()) return std::nullopt;
  Message message = std::move(messages_.front());
  messages_.pop_front();
  return message;
}

bool MessageQueue::Contains(const Match& match) const {
  const std::lock_guard lock(mutex_);
  return std::ranges::any_of(messages_, match);
}

void MessageQueue::Withdraw(const Match& match) {
  // A payload's destructor may post, so the messages are freed after the lock is released.
  std::vector<Message> withdrawn;
  const std::lock_guard lock(mutex_);
  const auto matches = std::ranges::stable_partition(messages_, std::not_fn(std::cref(match)));
  std::ranges::move(matches, std::back_inserter(withdrawn));
  messages_.erase(matches.begin(), matches.end());
}

}  // namespace velmo::platform
