#pragma once

// What the browser control asks of its container. The container implements these and hands them
// to its ControlHost; the control calls them for every page.

#include <cstdint>

#include "platform/automation/dispatch.h"
#include "platform/base/geometry.h"
#include "platform/control/control_types.h"

namespace velmo::platform {

// The document host's user interface.
class UiHandler {
 public:
  // kOk: the container has dealt with the menu, and the page shows none.
  virtual HResult ShowContextMenu(uint32_t menu_id, Point point) = 0;
  // HostInfoFlag bits, asked for when a top-level document is made.
  virtual HResult GetHostInfo(uint32_t* flags) = 0;
  virtual HResult GetExternal(RefPtr<Dispatch>* external) = 0;
  // kOk: the container takes drops itself; the page gets none.
  virtual HResult GetDropTarget() = 0;

 protected:
  ~UiHandler() = default;
};

// Where a page's window.moveTo, moveBy, resizeTo and resizeBy go.
class WindowServices {
 public:
  virtual HResult MoveTo(int x, int y) = 0;
  virtual HResult MoveBy(int dx, int dy) = 0;
  virtual HResult ResizeTo(int width, int height) = 0;
  virtual HResult ResizeBy(int dx, int dy) = 0;

 protected:
  ~WindowServices() = default;
};

// Services that the container offers the control.
class ServiceProvider {
 public:
  // kNoInterface when the container offers none; the page's requests then change nothing.
  virtual HResult QueryWindowServices(WindowServices** services) = 0;

 protected:
  ~ServiceProvider() = default;
};

// Commands that the control leaves to its container.
class CommandTarget {
 public:
  virtual HResult QueryStatus(CommandGroup group, uint32_t command) = 0;
  // `in` and `out` may be null.
  virtual HResult Exec(CommandGroup group, uint32_t command, const Variant* in, Variant* out) = 0;

 protected:
  ~CommandTarget() = default;
};

}  // namespace velmo::platform
