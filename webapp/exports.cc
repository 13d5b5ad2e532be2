#include "sdk/inc/webapp_exports.h"

#include "platform/window/window.h"
#include "webapp/host_connection.h"
#include "webapp/host_events.h"
#include "webapp/launch.h"
#include "webapp/ui/webapp_window_manager.h"
#include "webapp/wallpaper/wallpaper_report.h"
#include "webapp/wallpaper/wallpaper_store_wnd.h"
#include "webapp/windows/web_app_factory.h"

namespace velmo {
namespace {

constexpr std::chrono::milliseconds kExitReportWait{2000};

}  // namespace

bool Startup(HostLink* host_link, uint32_t default_class_id) {
  if (!host_link) return false;
  ConnectToHost(*host_link, default_class_id);
  RegisterWallpaperStoreWindow();
  return true;
}

bool Run(uint32_t app_id, int32_t class_id, const char16_t* launch_line) {
  // Without a shell there is no display to open a window on and nobody to ask about the app.
  if (!GetHostLink()) return false;
  return WebAppFactory::Instance().CreateWebApp(MakeRunInfo(app_id, class_id, launch_line));
}

bool OnResult(ResultPacket* packet) {
  if (packet) RouteResultPacket(*packet);
  return true;
}

bool Exit(uint32_t /*unused*/) {
  WebAppFactory::Instance().CloseAllWebApps();
  // Nothing runs the loop once the shell has left it, so what the closing windows sent would be
  // lost; a service that does not answer holds the exit up only briefly.
  FinishWallpaperReports(kExitReportWait);
  return false;
}

bool Cleanup() {
  // The shell's tables outlive this module's code.
  RemoveHostEventListeners(nullptr, kDefaultClassId);
  DisconnectFromHost();
  return true;
}

uint32_t OnCallAPI() { return 0; }

void GetWindowElementByID(platform::WindowHandle frame, uint32_t element_id, VLCtrlBase** element) {
  if (element && platform::IsWindow(frame)) {
    WebappWindowManager::Instance().GetElement(frame, element_id, element);
  }
}

}  // namespace velmo
