#pragma once

#include <string>
#include <string_view>

#include "webapp/windows/web_app_wnd_base.h"

namespace velmo {

// The modal window in which the user logs in to authorize an app.
class AuthorizeWnd : public WebAppWndBase {
 public:
  AuthorizeWnd() : WebAppWndBase(PageUrl::kDocument) {}

  bool Open(std::u16string_view url, WindowHandle owner, const RunInfo* opener);
  // Returns when the window has closed.
  void DoModal(WindowHandle owner);

 private:
  void SetupFrame(RunInfo& run);

  std::u16string url_;
};

}  // namespace velmo
