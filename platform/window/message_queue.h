#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "platform/window/message.h"

namespace velmo::platform {

// The messages that wait for GetMessage, oldest first. Private to this layer. Any thread may push.
class MessageQueue {
 public:
  static MessageQueue& Get();

  // A window gets messages between these two calls. Closing drops those that still wait.
  void Open(WindowHandle window);
  void Close(WindowHandle window);

  // False when the message names a window that is not open. Wakes the main context.
  bool Push(Message message);
  std::optional<Message> Pop();

  using Match = std::function<bool(const Message&)>;
  bool Contains(const Match& match) const;
  void Withdraw(const Match& match);

 private:
  mutable std::mutex mutex_;
  std::unordered_set<WindowHandle> open_{WindowHandle::kNone};
  std::deque<Message> messages_;
};

}  // namespace velmo::platform
