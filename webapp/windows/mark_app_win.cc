#include "webapp/windows/mark_app_win.h"

#include "platform/window/window.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/start_urls.h"

namespace velmo {
namespace {

constexpr int32_t kPageWidth = 319;
constexpr int32_t kPageHeight = 128;

}  // namespace

bool MarkAppWin::Open(WindowHandle owner, const RunInfo& opener) {
  auto run = std::make_unique<RunInfo>();
  run->appInfo->runUrl = MakeRatingUrl(opener);
  SetupFrame(*run);
  if (!CreateFrame(std::move(run), nullptr, owner)) return false;
  ShowWebApp();
  if (IVLBrowser* browser = current_browser()) browser->SetScrollBars(false);
  return true;
}

void MarkAppWin::DoModal(WindowHandle owner) {
  if (!platform::IsWindow(frame_window())) return;
  // Only once: the blank page that is loading navigates the main browser when it completes.
  if (!IsBlankPageLoading()) NavigateMain();
  RunModal(owner);
}

void MarkAppWin::SetupFrame(RunInfo& run) {
  SetupDialogFrame(run, kPageWidth, kPageHeight, u"评分");
}

}  // namespace velmo
