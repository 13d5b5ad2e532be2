#pragma once

// What the skinned interface needs from the layers above it, which install it: the engine's part in
// a nested message loop, and the named event that the start picture's removal fires. Without it
// the interface works alone.

#include <string_view>

namespace velmo {

class UiServices {
 public:
  static UiServices* Get() { return current_; }
  // Null uninstalls.
  static void Install(UiServices* services) { current_ = services; }

  // Around every modal loop of a skinned window or a menu.
  virtual void OnModalLoopStarted() = 0;
  virtual void OnModalLoopEnded() = 0;

  // A tab's start picture and loading animation went away.
  virtual void OnLoadingRemoved() = 0;

 protected:
  ~UiServices() = default;

 private:
  static inline UiServices* current_ = nullptr;
};

}  // namespace velmo
