/*
 * Turns the page's requests for shares, version, centres and wallpaper into host calls, and brings
 * late answers back to the page. Methods that need the window's RunInfo or the "velmo" module go
 * through FetchModules first, which finds and keeps both. Answers arrive by three roads: the
 * listener set in Init leads to OnShareRet, a service share leads to the callback kept under its
 * type, and a wallpaper passes through download, renaming and the host call to AnswerWallpaper.
 * Uninit withdraws whatever could still call back into the module.
 */
#include "webapp/modules/system_module.h"

#include <algorithm>
#include <array>

#include "platform/base/files.h"
#include "platform/window/screen.h"
#include "webapp/common/folders.h"
#include "webapp/common/log.h"
#include "webapp/common/text_helpers.h"
#include "webapp/host_events.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/interfaces/browser.h"
#include "webapp/script/result_json.h"

namespace velmo {
namespace {

using platform::Json;

// The same name in two widths: the narrow one goes into the event's JSON, the wide one to
// InvokeOrKeep.
constexpr char kShareAppEvent[] = "system.shareApp";
constexpr char16_t kShareAppName[] = u"system.shareApp";
constexpr char kSetWallpaperCommand[] = "system.setWallpaper";
constexpr char16_t kStartSourceWebPage[] = u"web_page";

enum class ShareService { kFriends, kZorbel, kWeibo };

struct ShareTarget {
  std::u16string_view type;
  ShareService service;
  // The services differ here: code 0 means success from "kixweibo" but failure from "zorbel".
  int32_t success_code;
};

constexpr ShareTarget kShareTargets[] = {
    {u"kixbuddy", ShareService::kFriends, 1},
    {u"zorbel", ShareService::kZorbel, 1},
    {u"kixweibo", ShareService::kWeibo, 0},
};

using WallpaperStyle = std::pair<std::u16string_view, uint32_t>;
// The numbers are what the host call receives as style. An absent or unknown name gives 0.
constexpr WallpaperStyle kWallpaperStyles[] = {
    {u"adapt", 1}, {u"stretch", 2}, {u"flat", 3}, {u"center", 4}};

using PictureType = std::pair<std::string_view, std::u16string_view>;
// The whole Content-Type must equal an entry, so a type followed by a parameter matches none.
constexpr PictureType kPictureTypes[] = {{"image/jpg", u".jpg"},
                                         {"image/png", u".png"},
                                         {"image/jpeg", u".jpeg"},
                                         {"image/bmp", u".bmp"}};

HResult SendShare(ShareService service, uint32_t app_id, std::span<const uint32_t> uins,
                  const ShareBlock& block, const ShareHandler& handler, ClassId class_id) {
  // Only the friends service takes the list of recipients; the other two ignore it.
  switch (service) {
    case ShareService::kFriends:
      return ShareAppToFriendsCall(app_id, uins, block, handler, class_id);
    case ShareService::kZorbel:
      return ShareAppToZorbelCall(app_id, block, handler, class_id);
    case ShareService::kWeibo:
      return ShareAppToWBlogCall(app_id, block, handler, class_id);
  }
  // Reached only by a value outside the enumeration.
  return kFail;
}

const ShareTarget* FindShareTarget(OptionalText type) {
  if (!type) return nullptr;
  const auto target = std::ranges::find(kShareTargets, *type, &ShareTarget::type);
  // Points into the constant table, so the result stays valid for good. Null stands for an absent
  // or unknown type.
  return target == std::end(kShareTargets) ? nullptr : &*target;
}

uint32_t GetWallpaperStyle(OptionalText name) {
  if (!name) return 0;
  const auto style = std::ranges::find(kWallpaperStyles, *name, &WallpaperStyle::first);
  return style == std::end(kWallpaperStyles) ? 0 : style->second;
}

// Copies what fits into the slot with its terminator, cut at a character's boundary.
template <size_t kCapacity>
void CopyToSlot(OptionalText text, char16_t (&slot)[kCapacity]) {
  // One unit is kept for the terminator. In a slot of 4, "ab" followed by a surrogate pair leaves
  // just "ab", since 3 units would split the pair. Absent text gives an empty slot.
  const std::u16string_view fitting = platform::CutText(text.value_or(u""), kCapacity - 1);
  std::ranges::copy(fitting, slot);
  slot[fitting.size()] = u'\0';
}

// The view points into the caller's storage, which must outlive the log call. Its data ends in a
// null, as %s requires.
std::string_view Printable(OptionalText text, std::string& storage) {
  storage = WideToUtf8(text.value_or(u""));
  return storage;
}

}  // namespace

// After a Shutdown this is the second Uninit, so Uninit must bear being run twice. It asks no peer
// for anything, only the RunInfo, which outlives the registry.
SystemModuleImpl::~SystemModuleImpl() { Uninit(); }

bool SystemModuleImpl::FetchModules() {
  // Only what is still missing is looked up, so a failed search is repeated at the next call. Both
  // peers are created before this module, which lets Init find them.
  if (!velmo_) velmo_ = FindModule<IVelmoModule>(owner());
  if (!run_info_) {
    auto* app_info = FindModule<AppRunInfo>(owner());
    run_info_ = app_info ? app_info->GetRunInfo() : nullptr;
  }
  return velmo_ && run_info_;
}

bool SystemModuleImpl::Init() {
  // Without both peers no listener is set, yet Init still reports success.
  if (FetchModules()) {
    AddShareRetListener(
        {this, [this](uint32_t app_id, uint32_t result) { OnShareRet(app_id, result); }},
        run_info_->classId);
  }
  return true;
}

bool SystemModuleImpl::Uninit() {
  // The listener and the share handlers hold a bare pointer to this module, so they must be
  // withdrawn before it goes.
  if (run_info_) RemoveHostEventListeners(this, run_info_->classId);
  wallpaper_download_.Cancel();
  return true;
}

bool SystemModuleImpl::ShareApp(ShareRecord& record) {
  if (!FetchModules()) return false;
  if (record.app_id == 0) record.app_id = run_info_->appId;
  // The kind follows the window's own app and not the app being shared: the store sharing app 5 is
  // still kFromPlatform. These defaults are written into the caller's record.
  record.kind = run_info_->appId == kAppStoreId ? ShareKind::kFromPlatform : ShareKind::kFromApp;
  if (record.frame == WindowHandle::kNone) record.frame = run_info_->frameWnd;
  std::array<std::string, 6> texts;
  LogPrint(LogLevel::kInfo, kLogTag,
           "ShareApp: call shareApp, appID=%u, msg=%s, title=%s, pic=%s, desc=%s, param=%s, "
           "shareBtnText=%s",
           record.app_id, Printable(record.message, texts[0]).data(),
           Printable(record.title, texts[1]).data(), Printable(record.picture, texts[2]).data(),
           Printable(record.description, texts[3]).data(),
           Printable(record.parameter, texts[4]).data(),
           Printable(record.button_text, texts[5]).data());
  // The shell wants the frame in both places; the record's second window is not sent.
  const ShareRequest request{.app_id = record.app_id,
                             .kind = record.kind,
                             .message = record.message,
                             .title = record.title,
                             .picture = record.picture,
                             .description = record.description,
                             .parameter = record.parameter,
                             .button_text = record.button_text,
                             .frame = record.frame,
                             .anchor = record.frame,
                             .flag = record.flag};
  return Succeeded(ShareAppExCall(request, run_info_->classId));
}

bool SystemModuleImpl::ShareAppEx(const ShareExRecord& record) {
  // The three texts must be present, though they may be empty.
  if (!record.content || !record.title || !record.picture || !FetchModules()) return false;
  const uint32_t app_id = record.app_id ? record.app_id : run_info_->appId;
  const auto block = std::make_unique<ShareBlock>();
  CopyToSlot(record.title, block->title);
  CopyToSlot(record.content, block->content);
  CopyToSlot(record.picture, block->picture);

  const ShareTarget* target = FindShareTarget(record.type);
  // An unknown or absent type sends nothing and still returns true.
  if (!target) return true;
  // Friends need at least one recipient.
  if (target->service == ShareService::kFriends && record.uins.empty()) return false;
  const std::u16string type(target->type);
  // A share with a callback takes the place of its type until the answer comes. Meanwhile another
  // one with a callback is refused before anything is sent.
  if (record.callback && !pending_shares_.try_emplace(type, record.callback).second) return false;

  const ShareHandler handler{this,
                             [this, type](uint32_t, int32_t code) { OnShareExResult(type, code); }};
  const HResult sent =
      SendShare(target->service, app_id, record.uins, *block, handler, run_info_->classId);
  // No answer will come, so the type must not stay taken.
  if (Failed(sent)) {
    if (record.callback) pending_shares_.erase(type);
    return false;
  }
  return true;
}

void SystemModuleImpl::OnShareExResult(const std::u16string& type, int32_t code) {
  const auto pending = pending_shares_.find(type);
  // A share sent without a callback has no entry and ends here.
  if (pending == pending_shares_.end()) return;
  // Taken out first: the page may share again from inside its callback.
  const std::shared_ptr<IJsonCallback> callback = std::move(pending->second);
  pending_shares_.erase(pending);
  IVLBrowser* browser = owner()->GetBrowser();
  // After Shutdown there is no browser to make the result, so the callback is dropped without
  // being called.
  const RefPtr<IJsonParam> result = browser ? browser->CreateJsonParam() : nullptr;
  if (!result || !callback) return;
  const ShareTarget* target = FindShareTarget(type);
  // Code 1 for "zorbel" gives "success", and the same code for "kixweibo" gives "fail". The page
  // gets the raw code as well.
  result->AddValue(u"result",
                   std::u16string(target && code == target->success_code ? u"success" : u"fail"));
  result->AddValue(u"code", code);
  result->AddValue(u"description", std::u16string());
  callback->CallWithParam(result.get());
}

void SystemModuleImpl::OnShareRet(uint32_t app_id, uint32_t result) {
  if (!FetchModules()) return;
  LogPrint(LogLevel::kInfo, kLogTag, "ShareApp : appID:%u Share App Ret = %s", app_id,
           result == 1 ? "true" : "false");
  // The page may end the browser from either delivery.
  IVelmoModule* velmo = velmo_;
  // The result goes out twice: as event JSON with shareRet in its data, then as a parameter object
  // under the same name.
  velmo->OnEvent(kShareAppEvent, MakeResultJsonWithData(kClientEvent, 0, kShareAppEvent,
                                                        Json::Object({{"shareRet", result}})));
  const RefPtr<IJsonParam> param = velmo->NewParam();
  param->AddValue(u"shareRet", result);
  velmo->InvokeOrKeep(kShareAppName, param.get());
}

std::optional<std::u16string> SystemModuleImpl::GetVersion() {
  std::u16string version;
  // The order matters: FetchModules must succeed before run_info_ is read. An empty version counts
  // as none.
  if (!FetchModules() || Failed(GetVersionCall(version, run_info_->classId)) || version.empty()) {
    return std::nullopt;
  }
  return version;
}

uint32_t SystemModuleImpl::GetInstanceID() {
  uint32_t instance_id = 0;
  if (!FetchModules() || Failed(GetInstanceIDCall(instance_id, run_info_->classId))) return 0;
  return instance_id;
}

HResult SystemModuleImpl::RunSettingCenter(OptionalText page_id) {
  return FetchModules() ? RunSettingCenterCall(page_id, run_info_->classId) : kFail;
}

HResult SystemModuleImpl::RunPersonalCenter(uint32_t user_number) {
  if (!FetchModules()) return kFail;
  // User 42 gives "velmo_appstoreparam=42"; 0 starts the centre with an empty launch line.
  const std::u16string launch_line =
      user_number ? u"velmo_appstoreparam=" + NumberToWide(user_number) : u"";
  return RunAppCall(kPersonalCenterId, launch_line, {}, run_info_->classId);
}

HResult SystemModuleImpl::RunAppStore(uint32_t app_id) {
  if (!FetchModules()) return kFail;
  std::u16string launch_line = u"startSource=" + std::u16string(kStartSourceWebPage);
  // App 42 gives "velmo_appid=42&startSource=web_page"; 0 leaves only "startSource=web_page".
  if (app_id) launch_line = u"velmo_appid=" + NumberToWide(app_id) + u"&" + launch_line;
  return RunAppCall(kAppStoreId, launch_line, {}, run_info_->classId);
}

Size SystemModuleImpl::GetScreenSize() { return platform::GetScreenRect().size(); }

void SystemModuleImpl::SetWallpaper(std::u16string_view url, OptionalText style) {
  // The style is needed only once the picture has arrived, so it waits in a member. A newer call
  // replaces it and cancels the older download.
  wallpaper_style_ = GetWallpaperStyle(style);
  // A download that cannot start is answered here; once it has started, OnWallpaperDownloaded
  // answers.
  if (!StartWallpaperDownload(url)) AnswerWallpaper(false);
}

bool SystemModuleImpl::StartWallpaperDownload(std::u16string_view url) {
  // Comes before the file name changes, because the old download's completion would otherwise act
  // on the new name.
  wallpaper_download_.Cancel();
  const std::u16string folder = GetVelmoTempFolder();
  wallpaper_file_ = folder.empty() ? u"" : platform::CreateTempFile(folder, u"bg_");
  // The download makes the file anew.
  if (wallpaper_file_.empty() || !platform::DeleteFile(wallpaper_file_)) return false;
  return wallpaper_download_.Download(url, wallpaper_file_, [this](const HttpResponse& response) {
    OnWallpaperDownloaded(response);
  });
}

void SystemModuleImpl::OnWallpaperDownloaded(const HttpResponse& response) {
  const std::optional<std::string> type = response.GetHeader("Content-Type");
  const auto picture =
      type ? std::ranges::find(kPictureTypes, *type, &PictureType::first) : std::end(kPictureTypes);
  // A missing Content-Type ends up here too, like an unlisted one. The page still gets its answer,
  // after the file is removed.
  if (response.GetCode() != 200 || picture == std::end(kPictureTypes)) {
    platform::DeleteFile(wallpaper_file_);
    AnswerWallpaper(false);
    return;
  }
  AnswerWallpaper(ApplyWallpaper(picture->second));
}

bool SystemModuleImpl::ApplyWallpaper(std::u16string_view extension) {
  // The extension is appended and replaces nothing: bg_1.tmp with .png becomes bg_1.tmp.png.
  const std::u16string picture = wallpaper_file_ + std::u16string(extension);
  if (!platform::MoveFile(wallpaper_file_, picture)) {
    platform::DeleteFile(wallpaper_file_);
    return false;
  }
  bool accepted = false;
  // The background refers to the local string, so it must not be kept beyond this method.
  const DesktopBackground background{.paths = {&picture, 1}, .style = wallpaper_style_};
  // The call can succeed while the shell declines the picture, so both results must agree.
  return Succeeded(SetVelmoBkgCall(background, accepted, kDefaultClassId)) && accepted;
}

void SystemModuleImpl::AnswerWallpaper(bool done) {
  if (!FetchModules()) return;
  // The page reads 0 as done and 1 as failed.
  velmo_->FireToPage(kSetWallpaperCommand,
                     MakeResultJson(kClientCallback, done ? 0 : 1, kSetWallpaperCommand));
}

}  // namespace velmo
