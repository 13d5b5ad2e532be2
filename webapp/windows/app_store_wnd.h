#pragma once

#include <memory>
#include <string>

#include "webapp/windows/web_app_wnd_base.h"

namespace velmo {

// The platform's app store. A relaunch shows the page that the new launch asks for.
class AppStoreWnd : public WebAppWndBase {
 public:
  AppStoreWnd() : WebAppWndBase(PageUrl::kDocument) {}

  bool Open(std::unique_ptr<RunInfo> run, WinEvent* sink) override;
  int32_t Relaunch(RunInfo& run) override;
  intptr_t OnAppMessage(const Message& message, bool& handled) override;

 protected:
  std::u16string GetStartUrl(RunInfo& run) override;
  void OnAfterShow() override;

 private:
  void SetupFrame(const RunInfo& run);
};

}  // namespace velmo
