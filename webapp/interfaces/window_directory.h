#pragma once

#include <cstdint>

#include "sdk/inc/run_info.h"

namespace velmo {

// What the browser layer needs to know about the open windows. The window factory provides it.
class WindowDirectory {
 public:
  // Null while there is no window factory.
  static WindowDirectory* Get() { return current_; }

  // App id 0 stands for the smallest one that is open. Null when there is no such window.
  virtual RunInfo* GetWebAppRunInfo(uint32_t app_id) = 0;

  // The last window has closed.
  virtual bool IsExitRequested() const = 0;

  // False while the WebKit engine's processing is on the stack.
  virtual void SetEngineIdle(bool idle) = 0;

 protected:
  WindowDirectory() { current_ = this; }
  ~WindowDirectory() { current_ = nullptr; }

 private:
  static inline WindowDirectory* current_ = nullptr;
};

}  // namespace velmo
