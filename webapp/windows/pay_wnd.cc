#include "webapp/windows/pay_wnd.h"

#include "platform/window/window.h"
#include "webapp/ui/webapp_win_imp.h"

namespace velmo {
namespace {

constexpr int32_t kPageWidth = 590;
constexpr int32_t kPageHeight = 390;

}  // namespace

bool PayWnd::Open(std::u16string_view url, WindowHandle owner, const RunInfo* opener,
                  std::u16string_view referer) {
  auto run = std::make_unique<RunInfo>();
  SetupFrame(*run);
  if (opener) {
    run->engine = opener->engine;
    run->appInfo->multiTab = false;
  }
  run->appInfo->runUrl = url;
  run->openerWnd = owner;
  owner_ = owner;
  referer_ = referer;
  if (!CreateFrame(std::move(run), nullptr, owner)) return false;
  ShowWebApp();
  return true;
}

void PayWnd::Show(WindowHandle owner, int /*flag*/) {
  if (!platform::IsWindow(frame_window())) return;
  // Only once: the blank page that is loading navigates the main browser when it completes.
  if (!IsBlankPageLoading()) NavigateMain();
  RunModal(owner);
}

void PayWnd::Navigate(std::u16string_view url) {
  if (!GetRunInfo()) return;
  GetRunInfo()->appInfo->runUrl = url;
  Reload();
}

void PayWnd::OnBrowserCreated(IVLBrowser& browser) {
  browser.AppendRequestHeader(u"Referer", referer_);
}

void PayWnd::SetupFrame(RunInfo& run) {
  SetupDialogFrame(run, kPageWidth, kPageHeight, u"Velmo支付中心");
  if (IVLBrowser* browser = current_browser()) browser->SetScrollBars(false);
}

}  // namespace velmo
