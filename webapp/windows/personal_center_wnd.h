#pragma once

#include <memory>
#include <string>

#include "webapp/windows/web_app_wnd_base.h"

namespace velmo {

// The user's personal centre. It always runs in the WebKit engine and opens links, and every
// relaunch, as tabs.
class PersonalCenterWnd : public WebAppWndBase {
 public:
  PersonalCenterWnd() : WebAppWndBase(PageUrl::kDocument) {}

  bool Open(std::unique_ptr<RunInfo> run, WinEvent* sink) override;
  int32_t Relaunch(RunInfo& run) override;

 protected:
  std::u16string GetStartUrl(RunInfo& run) override;
  void OnAfterShow() override;

 private:
  static bool RefreshAppInfo(RunInfo& run);
  void SetupFrame();
};

}  // namespace velmo
