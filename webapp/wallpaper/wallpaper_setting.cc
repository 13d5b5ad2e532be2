// "SetWallpaper": pictures of the local disk, or store wallpapers downloaded first with progress
// events, and the history entry of what was applied.

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/base/files.h"
#include "platform/base/key_value_storage.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/base/timers.h"
#include "platform/window/screen.h"
#include "webapp/common/folders.h"
#include "webapp/common/text_helpers.h"
#include "webapp/interfaces/window_directory.h"
#include "webapp/script/result_json.h"
#include "webapp/wallpaper/picture_names.h"
#include "webapp/wallpaper/standard_json.h"
#include "webapp/wallpaper/wallpaper_report.h"
#include "webapp/wallpaper/wallpaper_store_module_impl.h"

namespace velmo {
namespace {

using platform::Json;

constexpr char kProgressEvent[] = "wallpaper.setWallpaper";
constexpr char kLogTag[] = "wallpaper";
constexpr int32_t kLocalPictureId = 0;
constexpr int32_t kStill = 1;
constexpr int32_t kAnimated = 2;
constexpr int32_t kFlash = 3;
constexpr uint32_t kHistoryAnimated = 3;
constexpr int32_t kStarting = 2;
constexpr int32_t kFailed = 1;
constexpr size_t kMaxListLength = 100;
// A longer list is taken for a mistake, of which the first two are kept.
constexpr size_t kCutListLength = 2;
constexpr char kAnimationKey[] = "ShowAnimationMsg";
// Beyond any number that the settings hold, and small enough to scale without overflow.
constexpr int64_t kMaxInput = int64_t{1} << 40;

bool IsAnimatedType(int32_t imageType) { return imageType == kAnimated || imageType == kFlash; }

std::u16string_view GetStoreExtension(int32_t imageType) {
  switch (imageType) {
    case kStill:
      return u".jpg";
    case kAnimated:
      return u".gif";
    case kFlash:
      return u".swf";
    default:
      return u"";
  }
}

std::u16string GetStoreBase() {
  return platform::GetSetting(platform::Setting::kWallpaperImageUrl) + u"/pc/wallpaper/";
}

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The list that a key holds as JSON text. Nothing when the text is there but no list of the
// wanted type.
template <typename Convert>
bool ReadList(const Json& request, const char* key, Convert convert) {
  const Json member = request.Get(key);
  if (!member) return true;
  const std::optional<std::string> text = member.AsString();
  if (!text) return false;
  const Json list = ParseStandardJson(*text);
  if (!list.IsArray()) return false;
  std::vector<Json> items = list.GetItems();
  if (items.size() > kMaxListLength) items.resize(kCutListLength);
  for (const Json& item : items) {
    if (!convert(item)) return false;
  }
  return true;
}

}  // namespace

std::u16string GetStoreResolution(int width, int height) {
  const std::u16string screen = NumberToWide(width) + u"_" + NumberToWide(height);
  for (std::u16string_view known : {u"1280_800", u"1024_768", u"1366_768", u"1440_900"}) {
    if (platform::EqualsIgnoringCase(screen, known)) return std::u16string(known);
  }
  return u"1440_900";
}

std::u16string GetStorePictureUrl(uint32_t id, int32_t imageType) {
  const platform::Rect screen = platform::GetScreenRect();
  return GetStoreBase() + u"pic/" + NumberToWide(id) + u"/" +
         GetStoreResolution(screen.width(), screen.height()) +
         std::u16string(GetStoreExtension(imageType));
}

std::u16string GetStoreThumbnailUrl(uint32_t id) {
  return GetStoreBase() + u"pic/" + NumberToWide(id) + u"/thumb.jpg";
}

// Empty when the folder cannot be made: a bare file name would land in whatever folder the shell
// was started from.
std::u16string GetStoreDownloadFolder() {
  return EnsureSubfolder(GetAllUsersDataFolder(), u"Wallpaper\\");
}

namespace {

// A file of the picture with this id in the download folder; empty when there is no folder.
std::u16string GetStoreFileOf(uint32_t id, std::u16string_view ending) {
  const std::u16string folder = GetStoreDownloadFolder();
  return folder.empty() ? folder : folder + NumberToWide(id) + std::u16string(ending);
}

}  // namespace

std::u16string GetStoreLocalFile(uint32_t id, int32_t imageType) {
  return GetStoreFileOf(id, GetStoreExtension(imageType));
}

std::u16string GetStoreLocalThumbnail(uint32_t id) { return GetStoreFileOf(id, kThumbnailSuffix); }

void WallpaperStoreModuleImpl::SetWallpaper(const Json& request) {
  if (request.Get("picType").AsInteger() == 0) {
    SetStoreWallpaper(request);
  } else {
    SetLocalWallpaper(request);
  }
}

// Takes the keys that are present into a copy of the settings, which replaces them only when the
// whole request is sound, so a refused request can be made again.
bool WallpaperStoreModuleImpl::ParseSettings(const Json& request, bool store) {
  Settings parsed = settings_;
  // A key of the wrong type spoils the whole request.
  bool sound = true;
  const auto take = [&](const char* key, int32_t& field, int64_t scale) {
    const Json member = request.Get(key);
    if (!member) return;
    const std::optional<int64_t> value = member.AsInteger();
    sound = sound && value.has_value();
    if (value) field = Saturate(std::clamp<int64_t>(*value, -kMaxInput, kMaxInput) * scale);
  };
  take("imageType", parsed.imageType, 1);
  take("id", parsed.id, 1);
  take("repeatType", parsed.repeatType, 1);
  take("time", parsed.time, 1000);
  if (const Json name = request.Get("name")) {
    const std::optional<std::string> text = name.AsString();
    sound = sound && text.has_value();
    if (text) parsed.name = Utf8ToWide(*text);
  }
  if (!sound) return false;
  if (store && request.Get("id") && parsed.id == settings_.id) return false;

  std::vector<uint32_t> ids;
  std::vector<std::u16string> urls;
  const bool lists_read = store ? ReadList(request, "ids",
                                           [&](const Json& item) {
                                             const std::optional<int64_t> id = item.AsInteger();
                                             if (id) ids.push_back(static_cast<uint32_t>(*id));
                                             return id.has_value();
                                           })
                                : ReadList(request, "urls", [&](const Json& item) {
                                    const std::optional<std::string> url = item.AsString();
                                    if (url) urls.push_back(Utf8ToWide(*url));
                                    return url.has_value();
                                  });
  if (!lists_read) return false;
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

  if (IsAnimatedType(parsed.imageType) && !AskAboutAnimation()) return false;
  if (IsGone()) return false;
  settings_ = std::move(parsed);
  if (store) {
    queued_ids_ = std::move(ids);
  } else {
    local_urls_ = std::move(urls);
  }
  return true;
}

bool WallpaperStoreModuleImpl::AskAboutAnimation() {
  const RunInfo* window = GetWallpaperWindow();
  if (!window) return false;
  const std::string path =
      WideToUtf8(GetAccountDataFolder(window->appInfo->userNumber) + u"wallpaper.dat");
  uint32_t never_ask = 0;
  {
    const platform::StorageHandle storage = platform::OpenKeyValueStorage(path);
    if (!storage) {
      platform::LogPrint(platform::LogLevel::kWarning, kLogTag, "%s", "wallpaper.dat创建失败");
      return true;
    }
    platform::GetDword(*storage, kAnimationKey, never_ask);
  }
  if (never_ask != 0) return true;

  const WallpaperDialogs::Answer answer =
      ShowMessage(WallpaperDialogs::kOkCancel, u"温馨提示",
                  u"动态壁纸需性能较好的电脑并已安装flash", u"wallpaper\\message.gft");
  if (answer == WallpaperDialogs::kOkNeverAgain) {
    if (const platform::StorageHandle storage = platform::OpenKeyValueStorage(path)) {
      platform::SetDword(*storage, kAnimationKey, 1);
    }
  }
  return answer == WallpaperDialogs::kOk || answer == WallpaperDialogs::kOkNeverAgain;
}

void WallpaperStoreModuleImpl::SetLocalWallpaper(const Json& request) {
  store_flag_ = false;
  local_urls_.clear();
  if (!ParseSettings(request, false)) return;
  EndStoreRun();
  // Local pictures have no store id, whatever the page sent or the settings kept: the history
  // enters them as local pictures, and a store id would only find that store entry.
  settings_.id = kLocalPictureId;
  settings_.imageType = kStill;
  int32_t ret = kFailed;
  if (!local_urls_.empty() && local_urls_.size() <= kMaxPictures &&
      SetDesktop(local_urls_, settings_.time, settings_.repeatType)) {
    applied_files_.assign(local_urls_.begin(), local_urls_.end());
    settled_settings_ = settings_;
    ret = 0;
  }
  Reply(u"SetWallpaper", Json::Object({{"data", Json::Object({{"ret", ret}})}}));
}

void WallpaperStoreModuleImpl::SetStoreWallpaper(const Json& request) {
  if (!ParseSettings(request, true)) return;
  store_flag_ = true;
  std::vector<uint32_t> ids = std::exchange(queued_ids_, {});
  EndStoreRun();
  queued_ids_ = std::move(ids);
  cancelled_ = false;
  if (queued_ids_.empty()) return;
  current_position_ = 0;
  current_id_ = queued_ids_.front();
  downloads_started_ = 0;
  percent_ = 0;
  ret_ = 0;
  downloaded_ = false;
  timer_running_ = true;
  platform::SetInterval(kProgressIntervalMs, OnProgressTimer, this, kProgressTimerId);
  if (settings_.imageType == kStill) {
    StartPictureDownload(0);
  } else {
    StartThumbnailDownload(current_id_);
  }
}

void WallpaperStoreModuleImpl::StartThumbnailDownload(uint32_t id) {
  const std::u16string thumbnail = GetStoreLocalThumbnail(id);
  if (thumbnail.empty()) return FailRun();
  if (platform::FileExists(thumbnail)) return StartPictureDownload(0);
  download_.Cancel();
  SendStartEvent();
  downloaded_ = true;
  const bool started =
      download_.Download(GetStoreThumbnailUrl(id), thumbnail, [this](const HttpResponse& response) {
        if (response.IsOk()) return StartPictureDownload(current_position_);
        platform::DeleteFile(GetStoreLocalThumbnail(current_id_));
        FailRun();
      });
  if (!started) FailRun();
}

// Goes by position, since an id may come back later in the queue.
void WallpaperStoreModuleImpl::StartPictureDownload(size_t position) {
  // The files already on disk are passed over.
  for (;;) {
    if (position >= queued_ids_.size() || cancelled_) return;
    ++downloads_started_;
    const std::u16string file = GetStoreLocalFile(queued_ids_[position], settings_.imageType);
    if (file.empty()) return FailRun();
    if (!platform::FileExists(file)) break;
    const std::optional<size_t> next = TakeNextQueued(position);
    if (next) {
      position = *next;
      continue;
    }
    if (downloaded_) {
      // The run's last pictures were there already: it ends as a whole download would.
      SetProgress(100, 100, 0, true);
    } else {
      // Nothing had to be fetched, so nothing is reported.
      StopProgressTimer();
      ApplyQueuedIds();
    }
    return;
  }
  current_position_ = position;
  current_id_ = queued_ids_[position];
  download_.Cancel();
  SendStartEvent();
  downloaded_ = true;
  const bool started = download_.Download(
      GetStorePictureUrl(current_id_, settings_.imageType),
      GetStoreLocalFile(current_id_, settings_.imageType),
      [this](const HttpResponse& response) { OnPictureDownloaded(response); },
      [this](double received, double total) { SetProgress(total, received, 0, false); });
  if (!started) FailRun();
}

void WallpaperStoreModuleImpl::OnPictureDownloaded(const HttpResponse& response) {
  if (!response.IsOk()) {
    platform::DeleteFile(GetStoreLocalFile(current_id_, settings_.imageType));
    return FailRun();
  }
  if (const std::optional<size_t> next = TakeNextQueued(current_position_)) {
    return StartPictureDownload(*next);
  }
  SetProgress(100, 100, 0, true);
}

std::optional<size_t> WallpaperStoreModuleImpl::TakeNextQueued(size_t position) {
  if (cancelled_ || position + 1 >= queued_ids_.size()) return std::nullopt;
  // The first picture shows at once while the others come.
  if (position == 0) {
    SetDesktop({GetStoreLocalFile(queued_ids_[0], settings_.imageType)}, settings_.time,
               settings_.repeatType);
  }
  return position + 1;
}

bool WallpaperStoreModuleImpl::ApplyQueuedIds() {
  if (cancelled_) return false;
  if (queued_ids_.empty() || queued_ids_.size() > kMaxPictures) {
    ret_ = kFailed;
    return false;
  }
  std::vector<std::u16string> files;
  for (uint32_t id : queued_ids_) files.push_back(GetStoreLocalFile(id, settings_.imageType));
  const bool whole =
      std::ranges::all_of(files, [](const auto& file) { return platform::FileExists(file); });
  if (!whole || !SetDesktop(files, settings_.time, settings_.repeatType)) {
    ret_ = kFailed;
    return false;
  }
  applied_files_.assign(files.begin(), files.end());
  settled_settings_ = settings_;
  return true;
}

void WallpaperStoreModuleImpl::SendStartEvent() {
  if (percent_ == 0) SendProgressEvent(kStarting, 0, false);
}

void WallpaperStoreModuleImpl::SendProgressEvent(int32_t ret, int32_t percent, bool final) {
  const std::optional<std::string> sequence = GetSequence(u"SetWallpaper");
  if (!sequence || !velmo_) return;
  const std::string text =
      MakeResultJsonWithData(kClientEvent, 0, kProgressEvent,
                             Json::Object({{"ret", ret}, {"percent", percent}}), *sequence);
  velmo_->OnEvent(kProgressEvent, text);
  if (final) velmo_->FireToPage(kProgressEvent, text);
}

void WallpaperStoreModuleImpl::SetProgress(double total, double done, int32_t ret, bool complete) {
  if (!(total > 0)) return;
  ret_ = ret;
  // In 64 bits, so that no size of a download can overflow.
  const int64_t whole = static_cast<int64_t>(std::min(total, 1e15));
  const int64_t part = std::clamp<int64_t>(static_cast<int64_t>(done), 0, whole);
  const int64_t queued = static_cast<int64_t>(queued_ids_.size());
  const int64_t started = downloads_started_;
  int64_t percent =
      queued > 1 ? (part * 100 / whole + started * 100) / (queued + 1) : part * 100 / whole;
  // Only a completion, once the file is whole, says 100.
  if (!complete) percent = std::min<int64_t>(percent, 99);
  percent_ = static_cast<int32_t>(std::clamp<int64_t>(percent, 0, 100));
}

void WallpaperStoreModuleImpl::FailRun() { SetProgress(100, 100, kFailed, true); }

void WallpaperStoreModuleImpl::OnProgressTimer(uintptr_t, void* context) {
  if (context) static_cast<WallpaperStoreModuleImpl*>(context)->OnProgressTick();
}

void WallpaperStoreModuleImpl::OnProgressTick() {
  if (percent_ == 0) return;
  const bool download_failed = ret_ == kFailed;
  const bool final = percent_ == 100 || download_failed;
  if (final) {
    StopProgressTimer();
    // What failed is not applied, so it cannot enter the history either.
    if (!download_failed) ApplyQueuedIds();
  }
  SendProgressEvent(ret_, percent_, final);
  if (!final || ret_ != kFailed) return;
  settings_ = settled_settings_;
  // The box speaks of the network, so pictures that came but could not be set go without it.
  if (!download_failed) return;
  ShowMessage(WallpaperDialogs::kOkOnly, u"提示", u"连接失败，请确认网络后再试！",
              u"ErrorIcon\\icon_Error_big.png");
}

// A later request to set the desktop wins over a store run still under way: its download ends
// (the HTTP library removes the partial file), and it sends and applies nothing more.
void WallpaperStoreModuleImpl::EndStoreRun() {
  download_.Cancel();
  StopProgressTimer();
  queued_ids_.clear();
  percent_ = 0;
  ret_ = 0;
  downloaded_ = false;
}

void WallpaperStoreModuleImpl::StopProgressTimer() {
  if (!timer_running_) return;
  timer_running_ = false;
  platform::EraseTimerCallback(OnProgressTimer, kProgressTimerId);
}

void WallpaperStoreModuleImpl::EnterAppliedWallpaper() {
  const PicHistoryStore::Current current = history_.GetCurrent();
  const uint32_t newest = current.record ? current.record->id : 0;
  if (store_flag_ && newest == static_cast<uint32_t>(settled_settings_.id)) return;
  if (applied_files_.empty()) return;
  const Settings& applied = settled_settings_;
  // The window has usually left the directory by now; then what it was at the start counts.
  const std::optional<WallpaperReporter> reporter = GetWallpaperReporter();
  if (reporter || reporter_)
    SendWallpaperReport(reporter ? *reporter : *reporter_, applied.id, applied.name);
  std::vector<std::u16string> files(applied_files_.begin(), applied_files_.end());
  uint32_t imageType = kStill;
  if (IsAnimatedType(applied.imageType)) {
    files.push_back(GetStoreLocalThumbnail(static_cast<uint32_t>(applied.id)));
    imageType = kHistoryAnimated;
  }
  history_.Add(files, static_cast<uint32_t>(applied.id), imageType, applied.name,
               static_cast<uint32_t>(applied.repeatType), static_cast<uint32_t>(applied.time));
}

}  // namespace velmo
