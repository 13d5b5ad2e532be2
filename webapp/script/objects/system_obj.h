#pragma once

#include "webapp/script/dispatch_base.h"

namespace velmo {

// velmo.system: shares, the platform's version and instance id, its centres, the desktop
// wallpaper, and the access key.
class SystemObj final : public DispatchBase {
 public:
  bool Init() override;

 private:
  HResult ShareApp(Arguments arguments, Variant* result);
  HResult GetVersion(Arguments arguments, Variant* result);
  HResult GetInstanceID(Arguments arguments, Variant* result);
  HResult RunSettingCenter(Arguments arguments, Variant* result);
  HResult ShareAppEx(Arguments arguments, Variant* result);
  HResult SetKey(Arguments arguments, Variant* result);
  HResult GetKey(Arguments arguments, Variant* result);
  HResult SetWallpaper(Arguments arguments, Variant* result);
  HResult RunPersonalCenter(Arguments arguments, Variant* result);
};

}  // namespace velmo
