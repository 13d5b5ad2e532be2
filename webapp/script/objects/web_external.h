#pragma once

#include "sdk/inc/run_info.h"
#include "webapp/script/dispatch_base.h"

namespace velmo {

// A page's window.external: one member, "velmo", the root of the script API. Its owner gives it
// the browser's registry with SetContext before Init, and hands it to the browser.
class WebExternal final : public DispatchBase {
 public:
  explicit WebExternal(RunInfo* run_info) : run_info_(run_info) {}

  bool Init() override;
  void Reset() override;

  RunInfo* run_info() const { return run_info_; }

 private:
  RunInfo* run_info_;
};

}  // namespace velmo
