#pragma once

#include "webapp/windows/web_app_wnd_base.h"

namespace velmo {

// The modal window in which the user rates the opener's app.
class MarkAppWin : public WebAppWndBase {
 public:
  MarkAppWin() : WebAppWndBase(PageUrl::kDocument) {}

  bool Open(WindowHandle owner, const RunInfo& opener);
  // Returns when the window has closed.
  void DoModal(WindowHandle owner);

 private:
  void SetupFrame(RunInfo& run);
};

}  // namespace velmo
