#pragma once

#include <cstdint>

namespace velmo {

// How an app window tells whoever made it that its frame has gone.
class WinEvent {
 public:
  // The window may be deleted during the call.
  virtual int32_t OnWindowClosed(uint32_t app_id) = 0;

 protected:
  ~WinEvent() = default;
};

}  // namespace velmo
