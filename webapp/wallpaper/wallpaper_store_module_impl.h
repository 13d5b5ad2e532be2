#pragma once

// The wallpaper store page's native plug-in. The page sends it commands with a sequence text and
// JSON; it answers each one, when it answers at all, with a client callback carrying the sequence
// last received for that command, and reports store downloads as "wallpaper.setWallpaper" events.
//
// The wallpaper store window makes one before every main navigation and hands it to the page's
// "velmo" module, which owns it, tears it down and frees it later. Its teardown enters the
// wallpaper it applied into the account's history. Commands that open a dialog or a box find the
// plug-in torn down, or the window gone, when the box returns, and then stop.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/window_handle.h"
#include "sdk/inc/run_info.h"
#include "webapp/common/http_library.h"
#include "webapp/interfaces/velmo_module.h"
#include "webapp/wallpaper/pic_filter.h"
#include "webapp/wallpaper/pic_history_store.h"
#include "webapp/wallpaper/wallpaper_dialogs.h"
#include "webapp/wallpaper/wallpaper_report.h"

namespace velmo {

class WallpaperStoreModuleImpl final : public IVLAPIPlugin {
 public:
  // The timer library's id of the progress events.
  static constexpr uintptr_t kProgressTimerId = 20002;
  static constexpr uint32_t kProgressIntervalMs = 700;
  // The most pictures that the desktop takes at once.
  static constexpr size_t kMaxPictures = 29;

  WallpaperStoreModuleImpl(IVelmoModule* velmo, std::shared_ptr<WallpaperDialogs> dialogs);
  ~WallpaperStoreModuleImpl() override;

  // IVLAPIPlugin.
  bool Invoke(std::u16string_view sequence, std::u16string_view command,
              std::string_view json) override;
  bool FreeBuffer(char* buffer) override;
  void Teardown() override;

  // For the window's tests: what the plug-in was told last.
  int32_t settings_id() const { return settings_.id; }
  int32_t percent() const { return percent_; }

 private:
  struct Settings {
    int32_t id = 0;
    int32_t repeatType = 0;
    int32_t time = 0;  // Milliseconds.
    int32_t imageType = 0;
    std::u16string name;
  };

  using Handler = void (WallpaperStoreModuleImpl::*)(const platform::Json& request);
  struct Command {
    std::u16string_view name;
    Handler handler;
    bool needs_json;
  };
  static const Command kCommands[];

  // Commands.
  void ButtonReport(const platform::Json& request);
  void ShowChoosePic(const platform::Json& request);
  void DeleteHistoryPic(const platform::Json& request);
  void GetHistoryPic(const platform::Json& request);
  void SetWallpaper(const platform::Json& request);
  void EditPic(const platform::Json& request);
  void ShareWallpaper(const platform::Json& request);
  void WebDataReport(const platform::Json& request);
  void SetHistoryPic(const platform::Json& request);
  void SetDefaultWallpaper(const platform::Json& request);

  // Answers and events.
  std::optional<std::string> GetSequence(std::u16string_view command) const;
  void Reply(std::u16string_view command, const platform::Json& result);
  void SendProgressEvent(int32_t ret, int32_t percent, bool final);

  // The window of the wallpaper store, or null.
  static RunInfo* GetWallpaperWindow();
  platform::WindowHandle GetFrameWindow() const;
  bool IsGone() const { return torn_down_; }
  WallpaperDialogs::Answer ShowMessage(WallpaperDialogs::Buttons buttons, std::u16string_view title,
                                       std::u16string_view text, std::u16string_view icon);

  // Setting wallpapers (wallpaper_setting.cc).
  bool ParseSettings(const platform::Json& request, bool store);
  bool AskAboutAnimation();
  void SetLocalWallpaper(const platform::Json& request);
  void SetStoreWallpaper(const platform::Json& request);
  void StartThumbnailDownload(uint32_t id);
  void StartPictureDownload(size_t position);
  void OnPictureDownloaded(const HttpResponse& response);
  std::optional<size_t> TakeNextQueued(size_t position);
  bool ApplyQueuedIds();
  void SendStartEvent();
  void SetProgress(double total, double done, int32_t ret, bool complete);
  void FailRun();
  static void OnProgressTimer(uintptr_t value, void* context);
  void OnProgressTick();
  void StopProgressTimer();
  void EndStoreRun();
  bool SetDesktop(const std::vector<std::u16string>& paths, uint32_t interval_ms, uint32_t style);
  void EnterAppliedWallpaper();

  IVelmoModule* velmo_;
  std::shared_ptr<WallpaperDialogs> dialogs_;
  std::map<std::u16string, std::u16string, std::less<>> sequences_;
  std::vector<uint32_t> queued_ids_;
  uint32_t current_id_ = 0;
  // Where the current id stands in the queue.
  size_t current_position_ = 0;
  uint32_t downloads_started_ = 0;
  Settings settings_;
  // Those of the last run that succeeded, to go back to when one fails.
  Settings settled_settings_;
  bool cancelled_ = false;
  HttpTransfer download_;
  std::vector<std::u16string> local_urls_;
  PicHistoryStore history_;
  std::deque<std::u16string> applied_files_;
  bool store_flag_ = false;
  PicFilter filter_;
  int32_t percent_ = 0;
  int32_t ret_ = 0;
  bool timer_running_ = false;
  // Whether the running store run has fetched anything.
  bool downloaded_ = false;
  bool torn_down_ = false;
  // The window that made the plug-in, for the report at its teardown.
  std::optional<WallpaperReporter> reporter_;
};

// The store's addresses and download files of a picture id.
std::u16string GetStorePictureUrl(uint32_t id, int32_t imageType);
std::u16string GetStoreThumbnailUrl(uint32_t id);
std::u16string GetStoreDownloadFolder();
std::u16string GetStoreLocalFile(uint32_t id, int32_t imageType);
std::u16string GetStoreLocalThumbnail(uint32_t id);
// "1280_800", "1024_768", "1366_768" or "1440_900": the screen's size, when it is one of them.
std::u16string GetStoreResolution(int width, int height);

}  // namespace velmo
