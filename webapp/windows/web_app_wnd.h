#pragma once

#include <memory>
#include <string>

#include "webapp/windows/web_app_wnd_base.h"

namespace velmo {

// The window of an ordinary app, set up from what the shell knows about the app.
class WebAppWnd : public WebAppWndBase {
 public:
  WebAppWnd() : WebAppWndBase(PageUrl::kAppFrame) {}

  bool Open(std::unique_ptr<RunInfo> run, WinEvent* sink) override;

  // The app's run URL, hosted in the platform's page, with its placeholders filled. Also used by
  // the report window.
  static std::u16string MakeStartUrl(RunInfo& run);

 protected:
  std::u16string GetStartUrl(RunInfo& run) override { return MakeStartUrl(run); }

 private:
  void LoadAppInfo(RunInfo& run);
  void SetupFrame(RunInfo& run);
};

}  // namespace velmo
