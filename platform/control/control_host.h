#pragma once

#include <memory>
#include <string_view>

#include "platform/control/browser_control.h"
#include "platform/control/container.h"

namespace velmo::platform {

// Holds one control in a window of the container's and is the container's side towards it: the
// external object, the UI handler, the ambient properties and the site that the control asks.
// The container derives from it to answer commands and activation. Nothing is owned but the
// control; the container keeps what it hands over alive while the host lives.
class ControlHost : public CommandTarget {
 public:
  ControlHost() = default;
  virtual ~ControlHost();

  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  // Makes the control of that class id in the window, filling its client area. kFail when a
  // control is there already or none can be made; kInvalidArgument for an unknown class id.
  HResult CreateControl(std::u16string_view class_id, WindowHandle window);
  // Null before CreateControl, after a failed one and after DestroyControl.
  BrowserControl* QueryControl() const { return control_.get(); }
  void DestroyControl();

  // The page's window.external, for documents made from now on.
  HResult SetExternalDispatch(RefPtr<Dispatch> external);
  HResult SetExternalUIHandler(UiHandler* handler);
  // Its properties are read with kPropertyGet by id (kAmbientDownloadControl).
  HResult SetAmbientDispatch(Dispatch* ambient);
  HResult SetSite(ServiceProvider* site);

  UiHandler* ui_handler() const { return ui_handler_; }
  Dispatch* ambient() const { return ambient_; }
  ServiceProvider* site() const { return site_; }
  const RefPtr<Dispatch>& external() const { return external_; }

  // By default every command is refused.
  HResult QueryStatus(CommandGroup group, uint32_t command) override;
  HResult Exec(CommandGroup group, uint32_t command, const Variant* in, Variant* out) override;

  // The control asks before it takes the focus. kOk allows it, kOkFalse refuses.
  virtual HResult RequestUIActivate() { return kOk; }

 private:
  std::unique_ptr<BrowserControl> control_;
  RefPtr<Dispatch> external_;
  UiHandler* ui_handler_ = nullptr;
  Dispatch* ambient_ = nullptr;
  ServiceProvider* site_ = nullptr;
};

}  // namespace velmo::platform
