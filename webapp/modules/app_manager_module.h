#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "sdk/inc/run_info.h"
#include "webapp/interfaces/browser_service.h"
#include "webapp/interfaces/velmo_module.h"

namespace velmo {

// The "appstore" module of the app store and the personal centre: apps listed, installed,
// updated, uninstalled and run. The outcomes arrive later as host events, which every such page
// hears as "appmanager.install", "appmanager.update" and "appmanager.uninstall".
class IAppManagerModule {
 public:
  static constexpr std::u16string_view kName = u"appstore";

  // The shell's list of the apps, as it gives it.
  virtual std::optional<std::u16string> GetAppList(std::span<const uint32_t> app_ids) = 0;
  // `icon` is where the page shows the app's logo, in the frame's client coordinates. True when
  // the request went out.
  virtual bool InstallApp(uint32_t app_id, const Rect& icon, std::u16string_view icon_url) = 0;
  virtual bool UninstallApp(uint32_t app_id) = 0;
  virtual bool RunApp(uint32_t app_id) = 0;
  virtual bool UpdateApp(uint32_t app_id, const Rect& icon, std::u16string_view icon_url) = 0;
  // "{ applist: [ {appID:1, version:"2.0" }] }", in the form that the store's pages read.
  virtual std::optional<std::u16string> GetUpdateList() = 0;
  virtual uint32_t GetAppCount() = 0;

 protected:
  ~IAppManagerModule() = default;
};

class AppManagerModuleImpl final : public IAppManagerModule, public BizModuleBase {
 public:
  ~AppManagerModuleImpl() override;

  std::optional<std::u16string> GetAppList(std::span<const uint32_t> app_ids) override;
  bool InstallApp(uint32_t app_id, const Rect& icon, std::u16string_view icon_url) override;
  bool UninstallApp(uint32_t app_id) override;
  bool RunApp(uint32_t app_id) override;
  bool UpdateApp(uint32_t app_id, const Rect& icon, std::u16string_view icon_url) override;
  std::optional<std::u16string> GetUpdateList() override;
  uint32_t GetAppCount() override;

  // Listens to the outcomes; false without the window's record.
  bool Init() override;
  bool Uninit() override;

 private:
  enum class Change { kInstall, kUpdate };
  // Where the install animation starts: the logo's local copy and its place on the screen.
  struct IconRecord {
    std::u16string path;
    Rect rect;
  };

  bool FetchModules();
  bool ChangeApp(Change change, uint32_t app_id, const Rect& icon, std::u16string_view icon_url);
  void FinishInstallAnimation(uint32_t app_id);
  void FireEvent(const char* name, uint32_t app_id, bool result);

  IVelmoModule* velmo_ = nullptr;
  RunInfo* run_info_ = nullptr;
  std::map<uint32_t, IconRecord> icons_;
};

}  // namespace velmo
