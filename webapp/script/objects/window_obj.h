#pragma once

#include "webapp/script/dispatch_base.h"

namespace velmo {

class IWindowModule;

// velmo.window: the page's commands to its own window. Present only when the registry has a
// "window" module.
class WindowObj final : public DispatchBase {
 public:
  bool Init() override;
  void Reset() override;

 private:
  // For the commands without arguments.
  HResult Command(int32_t (IWindowModule::*command)(), Variant* result);
  HResult SetPageSize(Arguments arguments, Variant* result);
  HResult SetWinPos(Arguments arguments, Variant* result);
  HResult SetTitle(Arguments arguments, Variant* result);
  HResult PostMessage(Arguments arguments, Variant* result);
  HResult Open(Arguments arguments, Variant* result);
  HResult SetWinSize(Arguments arguments, Variant* result);
  HResult NotifyParent(Arguments arguments, Variant* result);
  HResult StartDrag(Arguments arguments, Variant* result);

  IWindowModule* window_ = nullptr;
};

}  // namespace velmo
