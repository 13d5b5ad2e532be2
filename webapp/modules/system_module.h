#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "sdk/inc/run_info.h"
#include "webapp/common/http_library.h"
#include "webapp/host_calls.h"
#include "webapp/interfaces/browser_service.h"
#include "webapp/interfaces/velmo_module.h"

namespace velmo {

// A share from velmo.system.shareApp. Absent texts stay empty optionals; the module fills in the
// window's app id and frame when they are missing.
struct ShareRecord {
  uint32_t app_id = 0;
  OptionalText message;
  OptionalText title;
  OptionalText picture;
  OptionalText description;
  OptionalText parameter;
  OptionalText button_text;
  WindowHandle frame = WindowHandle::kNone;
  WindowHandle second_window = WindowHandle::kNone;
  ShareKind kind{};  // Written by the module.
  bool flag = false;
};

// A share to one of the platform's services, from velmo.system.shareAppEx. The texts live for the
// call; the module keeps the callback until the service answers.
struct ShareExRecord {
  uint32_t app_id = 0;
  OptionalText content;
  OptionalText title;
  OptionalText picture;
  std::span<const uint32_t> uins;
  OptionalText type;
  std::shared_ptr<IJsonCallback> callback;
};

// The "system" module: shares, the platform's version and instance id, its centres, and the
// desktop wallpaper.
class ISystemModule {
 public:
  static constexpr std::u16string_view kName = u"system";

  virtual bool ShareApp(ShareRecord& record) = 0;
  virtual bool ShareAppEx(const ShareExRecord& record) = 0;
  // Nothing when the shell gives no version.
  virtual std::optional<std::u16string> GetVersion() = 0;
  // 0 when the shell gives none.
  virtual uint32_t GetInstanceID() = 0;
  virtual HResult RunSettingCenter(OptionalText page_id) = 0;
  virtual HResult RunPersonalCenter(uint32_t user_number) = 0;
  virtual HResult RunAppStore(uint32_t app_id) = 0;
  // Of the primary monitor, in pixels.
  virtual Size GetScreenSize() = 0;
  // The answer reaches the page later, as the client callback "system.setWallpaper".
  virtual void SetWallpaper(std::u16string_view url, OptionalText style) = 0;

 protected:
  ~ISystemModule() = default;
};

class SystemModuleImpl final : public ISystemModule, public BizModuleBase {
 public:
  ~SystemModuleImpl() override;

  bool ShareApp(ShareRecord& record) override;
  bool ShareAppEx(const ShareExRecord& record) override;
  std::optional<std::u16string> GetVersion() override;
  uint32_t GetInstanceID() override;
  HResult RunSettingCenter(OptionalText page_id) override;
  HResult RunPersonalCenter(uint32_t user_number) override;
  HResult RunAppStore(uint32_t app_id) override;
  Size GetScreenSize() override;
  void SetWallpaper(std::u16string_view url, OptionalText style) override;

  // Listens to "ShareRet".
  bool Init() override;
  // Withdraws the listener and the replies it waits for, and stops the download.
  bool Uninit() override;

 private:
  bool FetchModules();
  void OnShareRet(uint32_t app_id, uint32_t result);
  void OnShareExResult(const std::u16string& type, int32_t code);
  bool StartWallpaperDownload(std::u16string_view url);
  void OnWallpaperDownloaded(const HttpResponse& response);
  // Moves the file to a name that ends in the picture's type, and has the shell show it.
  bool ApplyWallpaper(std::u16string_view extension);
  void AnswerWallpaper(bool done);

  IVelmoModule* velmo_ = nullptr;
  RunInfo* run_info_ = nullptr;
  std::map<std::u16string, std::shared_ptr<IJsonCallback>, std::less<>> pending_shares_;
  uint32_t wallpaper_style_ = 0;
  std::u16string wallpaper_file_;
  HttpTransfer wallpaper_download_;
};

}  // namespace velmo
