#include "webapp/wallpaper/wallpaper_store_module_impl.h"

#include <algorithm>

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/base/timers.h"
#include "webapp/common/folders.h"
#include "webapp/common/report_codes.h"
#include "webapp/common/text_helpers.h"
#include "webapp/host_calls.h"
#include "webapp/interfaces/window_directory.h"
#include "webapp/wallpaper/picture_names.h"
#include "webapp/wallpaper/standard_json.h"
#include "webapp/wallpaper/wallpaper_helpers.h"

namespace velmo {
namespace {

using platform::Json;

constexpr char16_t kHistoryFolder[] = u"HistoryPics";
constexpr char16_t kEditFolder[] = u"EditPicTmp";
constexpr char16_t kNoticeIcon[] = u"wallpaper\\message.gft";
constexpr char16_t kDefaultPicture[] = u"desktopbkg\\default.jpg";
constexpr char16_t kDefaultPictureName[] = u"系统壁纸";
constexpr int32_t kDefaultPictureId = -1;
constexpr size_t kMaxChosenPictures = 20;
constexpr uint64_t kMaxChosenBytes = 5'000'000;
constexpr uint32_t kStillPictures = 1;
constexpr int32_t kDesktopStretch = 1;
constexpr int32_t kDefaultPictureInterval = 0;

// What the page is told of a path: the form of this system.
std::string PathForPage(std::u16string_view path) { return platform::ToNativePath(path); }

std::optional<int64_t> GetInteger(const Json& request, const char* key) {
  return request.Get(key).AsInteger();
}

}  // namespace

const WallpaperStoreModuleImpl::Command WallpaperStoreModuleImpl::kCommands[] = {
    {u"ButtonReport", &WallpaperStoreModuleImpl::ButtonReport, true},
    {u"ShowChoosePic", &WallpaperStoreModuleImpl::ShowChoosePic, false},
    {u"DeleteHistoryPic", &WallpaperStoreModuleImpl::DeleteHistoryPic, true},
    {u"GetHistoryPic", &WallpaperStoreModuleImpl::GetHistoryPic, false},
    {u"SetWallpaper", &WallpaperStoreModuleImpl::SetWallpaper, true},
    {u"EditPic", &WallpaperStoreModuleImpl::EditPic, true},
    {u"ShareWallpaper", &WallpaperStoreModuleImpl::ShareWallpaper, true},
    {u"WebDataReport", &WallpaperStoreModuleImpl::WebDataReport, false},
    {u"SetHistoryPic", &WallpaperStoreModuleImpl::SetHistoryPic, true},
    {u"SetDefaultWallpaper", &WallpaperStoreModuleImpl::SetDefaultWallpaper, false},
};

WallpaperStoreModuleImpl::WallpaperStoreModuleImpl(IVelmoModule* velmo,
                                                   std::shared_ptr<WallpaperDialogs> dialogs)
    : velmo_(velmo), dialogs_(std::move(dialogs)), reporter_(GetWallpaperReporter()) {
  uint32_t account = 0;
  GetCurrentAccountCall(account, kDefaultClassId);
  const std::u16string account_folder = GetAccountDataFolder(account);
  if (!account_folder.empty()) {
    history_.Init(account_folder + kHistoryFolder);
    filter_.SetOutputFolder(account_folder + kEditFolder);
  }
  if (history_.Count() > 0) settings_.id = static_cast<int32_t>(history_.GetCurrent().record->id);
  settled_settings_ = settings_;
}

WallpaperStoreModuleImpl::~WallpaperStoreModuleImpl() { Teardown(); }

bool WallpaperStoreModuleImpl::FreeBuffer(char* buffer) {
  if (!buffer) return false;
  delete[] buffer;
  return true;
}

void WallpaperStoreModuleImpl::Teardown() {
  if (torn_down_) return;
  torn_down_ = true;
  StopProgressTimer();
  download_.Cancel();
  cancelled_ = true;
  percent_ = 0;
  velmo_ = nullptr;
  EnterAppliedWallpaper();
}

bool WallpaperStoreModuleImpl::Invoke(std::u16string_view sequence, std::u16string_view command,
                                      std::string_view json) {
  if (torn_down_) return false;
  sequences_.insert_or_assign(std::u16string(command), std::u16string(sequence));
  for (const Command& entry : kCommands) {
    if (!platform::EqualsIgnoringCase(command, entry.name)) continue;
    // Input that is missing, is no standard JSON or is no object does nothing.
    const Json request = ParseStandardJson(json);
    if (entry.needs_json && !request.IsObject()) return false;
    (this->*entry.handler)(request);
    return false;
  }
  return false;
}

std::optional<std::string> WallpaperStoreModuleImpl::GetSequence(
    std::u16string_view command) const {
  const auto found = sequences_.find(command);
  if (found == sequences_.end()) return std::nullopt;
  return WideToUtf8(found->second);
}

void WallpaperStoreModuleImpl::Reply(std::u16string_view command, const Json& result) {
  const std::optional<std::string> sequence = GetSequence(command);
  if (!sequence || !velmo_) return;
  const std::string name = WideToUtf8(command);
  Json envelope;
  if (command == u"GetHistoryPic") {
    envelope = Json::Object(
        {{"result", result}, {"type", "client_callback"}, {"cmd", name}, {"seq", *sequence}});
  } else {
    envelope = Json::Object(
        {{"type", "client_callback"}, {"cmd", name}, {"result", result}, {"seq", *sequence}});
  }
  // In json-c's own print, like the progress events.
  velmo_->FireToPage(name, envelope.ToString());
}

RunInfo* WallpaperStoreModuleImpl::GetWallpaperWindow() {
  WindowDirectory* windows = WindowDirectory::Get();
  return windows ? windows->GetWebAppRunInfo(kWallpaperStoreId) : nullptr;
}

platform::WindowHandle WallpaperStoreModuleImpl::GetFrameWindow() const {
  const RunInfo* window = GetWallpaperWindow();
  return window ? window->frameWnd : platform::WindowHandle::kNone;
}

WallpaperDialogs::Answer WallpaperStoreModuleImpl::ShowMessage(WallpaperDialogs::Buttons buttons,
                                                               std::u16string_view title,
                                                               std::u16string_view text,
                                                               std::u16string_view icon) {
  // The dialogs outlive a plug-in that is torn down under the box.
  const std::shared_ptr<WallpaperDialogs> dialogs = dialogs_;
  return dialogs->ShowMessage(GetFrameWindow(), buttons, title, text, GetResPath(icon));
}

void WallpaperStoreModuleImpl::ButtonReport(const Json& request) {
  const std::optional<std::string> tag = request.Get("tag").AsString();
  const RunInfo* window = GetWallpaperWindow();
  if (!tag || !window) return;
  ReportButton(GbkToWide(*tag), window->classId);
}

void WallpaperStoreModuleImpl::WebDataReport(const Json&) {}

void WallpaperStoreModuleImpl::ShowChoosePic(const Json&) {
  const std::shared_ptr<WallpaperDialogs> dialogs = dialogs_;
  std::vector<std::u16string> paths = dialogs->ChoosePictures(GetFrameWindow());
  if (paths.empty()) return;
  if (paths.size() > kMaxChosenPictures) paths.resize(kMaxChosenPictures);
  const RunInfo* window = GetWallpaperWindow();
  if (IsGone() || !window) return;
  ReportButton(report::kWallpaperPicturesChosen, window->classId);

  for (const std::u16string& path : paths) {
    const std::optional<uint64_t> size = platform::GetFileSize(path);
    if (size && *size >= kMaxChosenBytes) {
      ShowMessage(WallpaperDialogs::kOkOnly, u"提示", u"图片太大了, 请选择小于5M图片再试",
                  kNoticeIcon);
      return;
    }
    // What is no regular file is never read, and counts as missing.
    if (!platform::FileExists(path) || platform::IsSpecialFile(path) || !IsStillPicture(path)) {
      ShowMessage(WallpaperDialogs::kOkOnly, u"提示", u"所选图片格式不符, 请重新选择", kNoticeIcon);
      return;
    }
  }
  Json pictures = Json::Array();
  for (const std::u16string& path : paths) {
    pictures.Append(Json::Object({{"url", PathForPage(path)}, {"data", FileToBase64(path)}}));
  }
  Reply(u"ShowChoosePic", Json::Object({{"data", pictures}, {"ret", 0}}));
}

void WallpaperStoreModuleImpl::DeleteHistoryPic(const Json& request) {
  const std::optional<int64_t> id = GetInteger(request, "id");
  if (!id) return;
  if (*id >= 0 && *id < PicHistoryStore::kSlotCount) history_.Delete(static_cast<int>(*id));
  Json urls = Json::Array();
  for (const std::u16string& picture : history_.GetLastDeleted().pictures) {
    urls.Append(PathForPage(picture));
  }
  Reply(u"DeleteHistoryPic", Json::Object({{"data", Json::Object({{"urls", urls}, {"ret", 0}})}}));
}

void WallpaperStoreModuleImpl::GetHistoryPic(const Json&) {
  const int count = std::min(history_.Count(), PicHistoryStore::kSlotCount);
  Json entries = Json::Array();
  // An entry that has lost its pictures leaves the history as it is listed; the next one moves up
  // into its place unlisted, and the numbers go on counting positions.
  for (int position = 0; position < count; ++position) {
    const std::optional<PicHistoryStore::Entry> pictures = history_.GetEntryPictures(position);
    if (!pictures) continue;
    const std::optional<PicHistoryStore::Entry> thumbnails = history_.GetEntryThumbs(position);
    if (!thumbnails || thumbnails->files.empty()) continue;
    Json pics = Json::Array();
    const size_t pairs = std::min(pictures->files.size(), thumbnails->files.size());
    for (size_t n = 0; n < pairs; ++n) {
      pics.Append(Json::Object({{"data", FileToBase64(thumbnails->files[n])},
                                {"url", PathForPage(pictures->files[n])}}));
    }
    const PicHistoryRecord& record = pictures->record;
    entries.Append(Json::Object({{"id", position + 1},
                                 {"imageType", record.imageType},
                                 {"name", WideToUtf8(record.name)},
                                 {"pics", pics}}));
  }
  Reply(u"GetHistoryPic",
        Json::Object({{"data", Json::Object({{"data", entries}, {"ret", count == 0 ? 1 : 0}})}}));
}

void WallpaperStoreModuleImpl::EditPic(const Json& request) {
  const std::vector<Json> urls = request.Get("url").GetItems();
  const std::optional<int64_t> beautify_type = GetInteger(request, "beautifyType");
  if (urls.empty() || !beautify_type) return;
  const std::optional<std::string> first = urls.front().AsString();
  const std::optional<PicFilter::Kind> kind =
      PicFilter::KindOf(static_cast<int>(std::clamp<int64_t>(*beautify_type, -1, 100)));
  if (!first || !kind) return;
  const std::u16string output = filter_.Apply(*kind, Utf8ToWide(*first));
  if (output.empty()) return;
  Json copies =
      Json::Array({Json::Object({{"url", PathForPage(output)}, {"data", FileToBase64(output)}})});
  Reply(u"EditPic", Json::Object({{"data", copies}, {"ret", 0}}));
}

void WallpaperStoreModuleImpl::ShareWallpaper(const Json& request) {
  const RunInfo* window = GetWallpaperWindow();
  const Json id_member = request.Get("id");
  const Json url_member = request.Get("url");
  const Json name_member = request.Get("name");
  const std::optional<int64_t> id = id_member.AsInteger();
  const std::optional<std::string> url = url_member.AsString();
  const std::optional<std::string> name = name_member.AsString();
  // Members of the wrong type spoil the request.
  if (!window || (id_member && !id) || (url_member && !url) || (name_member && !name)) return;
  std::u16string picture;
  ShareKind kind = ShareKind::kOwnWallpaper;
  if (id) {
    picture = GetStoreThumbnailUrl(static_cast<uint32_t>(*id));
    kind = ShareKind::kStoreWallpaper;
  } else if (url) {
    picture = Utf8ToWide(*url);
  }
  const std::u16string title = Utf8ToWide(name.value_or(""));
  ShareAppExCall({.app_id = kWallpaperStoreId,
                  .kind = kind,
                  .title = title,
                  .picture = picture,
                  .frame = platform::WindowHandle::kNone,
                  .anchor = window->frameWnd},
                 kDefaultClassId);
}

void WallpaperStoreModuleImpl::SetHistoryPic(const Json& request) {
  const std::optional<int64_t> id = GetInteger(request, "id");
  if (!id) return;
  EndStoreRun();
  if (*id >= 0 && *id < PicHistoryStore::kSlotCount) history_.MoveToFront(static_cast<int>(*id));
  store_flag_ = false;
  applied_files_.clear();

  // The history has it already, so nothing is applied to enter at the teardown.
  int32_t ret = 1;
  const PicHistoryStore::Current current = history_.GetCurrent();
  if (current.record && !current.pictures.empty() && current.pictures.size() <= kMaxPictures &&
      SetDesktop(current.pictures, current.record->interval, current.record->repeatType)) {
    // As at the start: the desktop shows the newest entry, so its store id is set already.
    settings_.id = static_cast<int32_t>(current.record->id);
    ret = 0;
  }
  Reply(u"SetHistoryPic", Json::Object({{"data", Json::Object({{"ret", ret}})}}));
  if (const RunInfo* window = GetWallpaperWindow()) {
    ReportButton(report::kWallpaperFromHistory, window->classId);
  }
}

void WallpaperStoreModuleImpl::SetDefaultWallpaper(const Json&) {
  EndStoreRun();
  applied_files_.clear();
  const std::u16string picture = GetResPath(kDefaultPicture);
  const bool set = SetDesktop({picture}, kDefaultPictureInterval, kDesktopStretch);
  store_flag_ = false;
  // The history records the picture as the desktop was given it.
  settings_.id = kDefaultPictureId;
  settings_.name = kDefaultPictureName;
  settings_.imageType = kStillPictures;
  settings_.repeatType = kDesktopStretch;
  settings_.time = kDefaultPictureInterval;
  if (set) {
    applied_files_.push_back(picture);
    settled_settings_ = settings_;
  }
}

bool WallpaperStoreModuleImpl::SetDesktop(const std::vector<std::u16string>& paths,
                                          uint32_t interval_ms, uint32_t style) {
  bool accepted = false;
  const HResult result =
      SetVelmoBkgCall({.paths = paths, .interval_ms = interval_ms, .style = style, .flag = true},
                      accepted, kDefaultClassId);
  return Succeeded(result) && accepted;
}

}  // namespace velmo
