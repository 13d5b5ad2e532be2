#pragma once

#include <memory>
#include <string>

#include "webapp/windows/web_app_wnd_base.h"

namespace velmo {

// The page on which the user reports an app: a window of its own for the report app id, or a
// modal window over the app's own.
class WebReportWnd : public WebAppWndBase {
 public:
  WebReportWnd() : WebAppWndBase(PageUrl::kDocument) {}

  // The app to report is the launch's target app.
  bool Open(std::unique_ptr<RunInfo> run, WinEvent* sink) override;
  bool Open(std::unique_ptr<RunInfo> run, WinEvent* sink, WindowHandle owner);
  // Reports the opener's app, and returns when the window has closed.
  void OpenModal(const RunInfo& opener, WindowHandle owner);

 protected:
  std::u16string GetStartUrl(RunInfo& run) override;

 private:
  void SetupFrame();
};

}  // namespace velmo
