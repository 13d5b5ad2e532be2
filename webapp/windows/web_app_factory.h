#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "sdk/inc/run_info.h"
#include "webapp/common/singlton.h"
#include "webapp/interfaces/window_directory.h"
#include "webapp/windows/runtime_ui_services.h"
#include "webapp/windows/win_event.h"

namespace velmo {

class PreloadWnd;
class WebAppWndBase;

// Opens, finds and closes the app windows of the process: at most one for each app id. It owns
// the windows it lists, runs the set-up of the first window, tells the shell when the last one has
// gone, and decides whether the WebKit engine may be shut down at exit.
class WebAppFactory : public Singlton<WebAppFactory>, public WinEvent, public WindowDirectory {
 public:
  // Makes the window of a class that lives above this folder, such as the wallpaper store's.
  using WindowMaker = std::function<std::unique_ptr<WebAppWndBase>()>;

  ~WebAppFactory() override;

  void SetWindowMaker(uint32_t app_id, WindowMaker maker);

  // True when a new window was opened, or the preload window started. The record is the new
  // window's, or freed here.
  bool CreateWebApp(std::unique_ptr<RunInfo> run);
  // Ends and forgets the window of that app. False when there is none.
  bool CloseWebApp(uint32_t app_id);
  // Closes every window, in ascending app id, and shuts the browser factory down.
  int32_t CloseAllWebApps();
  WebAppWndBase* FindWebAppWnd(uint32_t app_id) const;

  // WindowDirectory.
  RunInfo* GetWebAppRunInfo(uint32_t app_id) override;
  bool IsExitRequested() const override { return exit_requested_; }
  void SetEngineIdle(bool idle) override { engine_idle_ = idle; }

  // WinEvent.
  int32_t OnWindowClosed(uint32_t app_id) override;

 private:
  friend class Singlton<WebAppFactory>;
  WebAppFactory();

  std::unique_ptr<WebAppWndBase> MakeWindow(uint32_t app_id) const;
  void RunFirstWindowSetUp();
  void OnLastWindowClosed();
  void EndPreloadWindows();

  std::map<uint32_t, std::unique_ptr<WebAppWndBase>> windows_;
  std::map<uint32_t, WindowMaker> makers_;
  std::vector<std::unique_ptr<PreloadWnd>> preload_windows_;
  bool first_window_set_up_ = false;
  bool exit_requested_ = false;
  bool engine_idle_ = true;
  bool cookie_hook_installed_ = false;
  RuntimeUiServices ui_services_;
};

}  // namespace velmo
