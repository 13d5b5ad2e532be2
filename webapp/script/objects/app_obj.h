#pragma once

#include "webapp/script/dispatch_base.h"

namespace velmo {

class IAppModule;

// velmo.app: how and when the app was started, and what the platform knows about it.
class AppObj final : public DispatchBase {
 public:
  bool Init() override;
  void Reset() override;

 private:
  HResult GetStartInfo(Arguments arguments, Variant* result);
  HResult QueryInfo(Arguments arguments, Variant* result);

  IAppModule* app_ = nullptr;
};

}  // namespace velmo
