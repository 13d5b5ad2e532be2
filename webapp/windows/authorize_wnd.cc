#include "webapp/windows/authorize_wnd.h"

#include "platform/window/window.h"
#include "webapp/common/folders.h"
#include "webapp/ui/webapp_win_imp.h"

namespace velmo {
namespace {

constexpr int32_t kPageWidth = 520;
constexpr int32_t kPageHeight = 340;

}  // namespace

bool AuthorizeWnd::Open(std::u16string_view url, WindowHandle owner, const RunInfo* opener) {
  url_ = url;
  auto run = std::make_unique<RunInfo>();
  if (opener) run->engine = opener->engine;
  SetupFrame(*run);
  run->appInfo->runUrl = url_;
  if (!CreateFrame(std::move(run), nullptr, owner)) return false;
  ShowWebApp();
  return true;
}

void AuthorizeWnd::DoModal(WindowHandle owner) {
  if (platform::IsWindow(frame_window())) RunModal(owner);
}

void AuthorizeWnd::SetupFrame(RunInfo& run) {
  SetupDialogFrame(run, kPageWidth, kPageHeight, u"使用Kix帐号登录");
  frame().SetSmallIcon(GetResPath(u"Velmoicon\\icon_16X16.png"));
  frame().SetBigIcon(GetResPath(u"Velmoicon\\icon_32X32.png"));
  if (IVLBrowser* browser = current_browser()) browser->SetScrollBars(false);
}

}  // namespace velmo
