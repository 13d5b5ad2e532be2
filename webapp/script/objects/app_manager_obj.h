#pragma once

#include "sdk/inc/run_info.h"
#include "webapp/script/dispatch_base.h"

namespace velmo {

class IAppManagerModule;
class IVelmoModule;

// velmo.appmanager, for the app store and the personal centre: apps installed, updated,
// uninstalled, run and listed.
class AppManagerObj final : public DispatchBase {
 public:
  bool Init() override;
  void Reset() override;

 private:
  // True when the record and both modules are there.
  bool FetchAppManagerModules();
  HResult InstallApp(Arguments arguments, Variant* result);
  HResult GetAppList(Arguments arguments, Variant* result);
  HResult UninstallApp(Arguments arguments, Variant* result);
  HResult GetUpdateList(Arguments arguments, Variant* result);
  HResult RunApp(Arguments arguments, Variant* result);
  HResult UpdateApp(Arguments arguments, Variant* result);

  RunInfo* run_info_ = nullptr;
  IVelmoModule* velmo_ = nullptr;
  IAppManagerModule* app_store_ = nullptr;
};

}  // namespace velmo
