#pragma once

#include "platform/control/container.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

// The services that the runtime offers its controls: a page's requests to move or resize its
// window are accepted and change nothing, since the frame alone places the window.
class WebService final : public platform::ServiceProvider, public platform::WindowServices {
 public:
  HResult QueryWindowServices(platform::WindowServices** services) override;

  HResult MoveTo(int, int) override { return kOk; }
  HResult MoveBy(int, int) override { return kOk; }
  HResult ResizeTo(int, int) override { return kOk; }
  HResult ResizeBy(int, int) override { return kOk; }
};

}  // namespace velmo
