/*
 * Makes and destroys the one control and stores the objects it consults. The control reads them
 * back through the accessors, mostly at each use, so a replacement counts from the next question
 * on.
 */
#include "platform/control/control_host.h"

#include "platform/window/window.h"

namespace velmo::platform {

ControlHost::~ControlHost() = default;

HResult ControlHost::CreateControl(std::u16string_view class_id, WindowHandle window) {
  if (class_id != kBrowserControlClassId) return kInvalidArgument;
  if (control_ || !IsWindow(window)) return kFail;
  control_ = BrowserControl::Create(*this, window);
  return control_ ? kOk : kFail;
}

void ControlHost::DestroyControl() {
  // The control is let go of before it is destroyed, so that nothing reaches it meanwhile.
  std::unique_ptr<BrowserControl> control = std::move(control_);
}

HResult ControlHost::SetExternalDispatch(RefPtr<Dispatch> external) {
  external_ = std::move(external);
  // Stored first, because the control fetches the object from this host again. Null replaces the
  // stored one without telling the control.
  if (control_ && external_) control_->SetExternal(external_);
  return kOk;
}

HResult ControlHost::SetExternalUIHandler(UiHandler* handler) {
  ui_handler_ = handler;
  return kOk;
}

// The control reads its ambient property only while it is constructed, so this must come before
// CreateControl.
HResult ControlHost::SetAmbientDispatch(Dispatch* ambient) {
  ambient_ = ambient;
  return kOk;
}

HResult ControlHost::SetSite(ServiceProvider* site) {
  site_ = site;
  return kOk;
}

HResult ControlHost::QueryStatus(CommandGroup, uint32_t) { return kCommandUnknownGroup; }

HResult ControlHost::Exec(CommandGroup, uint32_t, const Variant*, Variant*) {
  return kCommandUnknownGroup;
}

}  // namespace velmo::platform
