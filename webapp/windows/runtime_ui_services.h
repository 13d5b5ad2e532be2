#pragma once

#include "webapp/ui/ui_services.h"

namespace velmo {

// What the skinned interface asks of the layers above it: the WebKit engine's part in its modal
// loops, and the named event of a removed start picture. The window factory installs it while it
// lives.
class RuntimeUiServices final : public UiServices {
 public:
  void OnModalLoopStarted() override;
  void OnModalLoopEnded() override;
  void OnLoadingRemoved() override;
};

}  // namespace velmo
