#pragma once

#include <cstdint>

#include "webapp/interfaces/vocabulary.h"

namespace velmo {

// The code with which OnClose means that the shell is exiting.
inline constexpr uint32_t kCloseForExit = 5120;

// How a frame and its controls reach the app window that embeds them.
class MessageObserverInterface {
 public:
  // Requests, timers and the frame's final message.
  virtual intptr_t OnAppMessage(const Message& message, bool& handled) = 0;
  virtual intptr_t OnClose(uint32_t code) = 0;
  // kOk when the message was taken.
  virtual HResult PreTranslateMessage(const Message& message) = 0;
  // What the pages are told of: size, activation, closing, full screen and payment.
  virtual intptr_t OnFrameMessage(const Message& message, bool& handled) = 0;

 protected:
  ~MessageObserverInterface() = default;
};

}  // namespace velmo
