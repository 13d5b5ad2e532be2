#pragma once

#include <string>
#include <string_view>

#include "webapp/windows/web_app_wnd_base.h"

namespace velmo {

// The modal payment window of an app window, which owns it. Its page is told where the payment
// was asked for, and tells the opener's pages how it went.
class PayWnd : public WebAppWndBase {
 public:
  PayWnd() : WebAppWndBase(PageUrl::kDocument) {}

  bool Open(std::u16string_view url, WindowHandle owner, const RunInfo* opener,
            std::u16string_view referer);
  // Loads the page and returns when the window has closed.
  void Show(WindowHandle owner, int flag);
  // Loads another payment page in the open window.
  void Navigate(std::u16string_view url);

 protected:
  void OnBrowserCreated(IVLBrowser& browser) override;

 private:
  void SetupFrame(RunInfo& run);

  std::u16string referer_;
  WindowHandle owner_ = WindowHandle::kNone;
};

}  // namespace velmo
