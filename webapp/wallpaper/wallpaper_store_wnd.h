#pragma once

// The window of the wallpaper store: a fixed frame that works offline and always runs the WebKit
// engine, whose start page is the wallpaper settings page inside the platform's VM page. Before
// every main navigation, a reload too, it gives the page's "velmo" module a new wallpaper plug-in.

#include <cstdint>
#include <memory>
#include <string>

#include "webapp/windows/web_app_wnd_base.h"

namespace velmo {

class WallpaperStoreWnd : public WebAppWndBase {
 public:
  WallpaperStoreWnd() : WebAppWndBase(PageUrl::kAppFrame) {}

  bool Open(std::unique_ptr<RunInfo> run, WinEvent* sink) override;
  intptr_t OnAppMessage(const Message& message, bool& handled) override;

 protected:
  // The start page carries a token of its own.
  int32_t AppendClientToken(std::u16string& /*url*/) override { return 0; }
  std::u16string GetStartUrl(RunInfo& run) override;
  void OnAfterShow() override;
  void BeforeNavigateMain(RunInfo& run) override;

 private:
  static bool FetchAppInfo(RunInfo& run);
  void SetupFrame();
};

// Lets the window factory make the wallpaper store's window.
void RegisterWallpaperStoreWindow();

}  // namespace velmo
