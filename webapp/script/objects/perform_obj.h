#pragma once

#include "webapp/script/dispatch_base.h"

namespace velmo {

// velmo.perform: page-load monitoring and its logs.
class PerformObj final : public DispatchBase {
 public:
  bool Init() override;

 private:
  HResult Enable(Arguments arguments, Variant* result);
  HResult GetLog(Arguments arguments, Variant* result);
};

}  // namespace velmo
