// The windows that an app window opens over itself, and the share of its title bar.

#include <memory>
#include <utility>

#include "platform/base/delete_soon.h"
#include "platform/window/window.h"
#include "webapp/common/log.h"
#include "webapp/common/window_messages.h"
#include "webapp/host_calls.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/authorize_wnd.h"
#include "webapp/windows/mark_app_win.h"
#include "webapp/windows/pay_wnd.h"
#include "webapp/windows/web_app_wnd_base.h"
#include "webapp/windows/web_report_wnd.h"

namespace velmo {
namespace {

// A modal window of the call's own. Exit may end its opener, and with it the window, while the
// modal loop runs; the object stays until the stack has unwound.
template <typename Window>
class ModalWindow {
 public:
  ModalWindow() : window_(std::make_shared<Window>()) {}
  ModalWindow(const ModalWindow&) = delete;
  ModalWindow& operator=(const ModalWindow&) = delete;
  ~ModalWindow() {
    window_->Teardown();
    platform::DeleteSoon(std::move(window_));
  }

  Window* operator->() const { return window_.get(); }

 private:
  std::shared_ptr<Window> window_;
};

}  // namespace

void WebAppWndBase::ShowRatingWindow() {
  if (!run_info_) return;
  ModalWindow<MarkAppWin> rating;
  if (rating->Open(frame_window_, *run_info_)) rating->DoModal(frame_window_);
}

void WebAppWndBase::ShowReportWindow() {
  if (!run_info_) return;
  ModalWindow<WebReportWnd> report;
  report->OpenModal(*run_info_, frame_window_);
}

void WebAppWndBase::RunAuthorizeWindow(std::u16string_view url) {
  if (!run_info_) return;
  ModalWindow<AuthorizeWnd> authorize;
  if (authorize->Open(url, frame_window_, run_info_.get())) authorize->DoModal(frame_window_);
}

void WebAppWndBase::OpenPayWindow(const std::u16string* url) {
  if (!url || !run_info_) return;
  if (pay_window_ && platform::IsWindow(pay_window_->frame_window())) {
    pay_window_->Navigate(*url);
    return;
  }
  if (pay_window_) {
    pay_window_->Teardown();
    platform::DeleteSoon(std::move(pay_window_));
  }
  const std::u16string referer = current_browser_ ? GetPageUrl(*current_browser_) : u"";
  // Held for the call: this window may be ended, and let go of it, while the payment runs.
  const std::shared_ptr<PayWnd> pay = pay_window_ = std::make_shared<PayWnd>();
  if (pay->Open(*url, frame_window_, run_info_.get(), referer)) pay->Show(frame_window_, 1);
}

void WebAppWndBase::ShareFromTitleBar() {
  if (!run_info_) return;
  const bool zoomed = platform::IsZoomed(frame_window_);
  WindowHandle anchor = frame_window_;
  if (zoomed) frame_->GetFullScreenTitleWindow(&anchor);
  LogPrint(LogLevel::kInfo, kLogTag, "ShareApp : Share App From Titlebar, appID:%u",
           run_info_->appId);
  ShareAppExCall(
      {
          .app_id = run_info_->appId,
          .kind = ShareKind::kFromPlatform,
          .frame = frame_window_,
          .anchor = anchor,
          .flag = zoomed,
      },
      run_info_->classId);
}

}  // namespace velmo
