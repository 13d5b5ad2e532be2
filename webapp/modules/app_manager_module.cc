#include "webapp/modules/app_manager_module.h"

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/text.h"
#include "platform/page/web_context.h"
#include "platform/window/window.h"
#include "webapp/common/text_helpers.h"
#include "webapp/host_calls.h"
#include "webapp/host_events.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/script/result_json.h"

namespace velmo {
namespace {

constexpr char kInstallEvent[] = "appmanager.install";
constexpr char kUninstallEvent[] = "appmanager.uninstall";
constexpr char kUpdateEvent[] = "appmanager.update";
constexpr char16_t kRunLaunchLine[] = u"startSource=web_page";

// The animation starts below the frame's title bar.
constexpr int kTitleBarOffset = 38;
// The shell reads each entry of the update list from a buffer of this many characters.
constexpr size_t kMaxEntryLength = 259;
constexpr uint32_t kClickSourceAppStore = 5;
// The shell's slot for the logo's path.
constexpr size_t kMaxPathLength = 259;

Rect ToScreen(WindowHandle frame, Rect rect) {
  if (const auto top_left = platform::ClientToScreen(frame, rect.origin())) {
    const auto bottom_right = platform::ClientToScreen(frame, {rect.right, rect.bottom});
    rect = {top_left->x, top_left->y, bottom_right ? bottom_right->x : rect.right,
            bottom_right ? bottom_right->y : rect.bottom};
  }
  rect.top += kTitleBarOffset;
  rect.bottom += kTitleBarOffset;
  return rect;
}

// The page reads the list as a script literal, so the version may not end its quotes.
std::u16string EscapeForQuotes(std::u16string_view text) {
  std::u16string escaped;
  for (const char16_t unit : text) {
    if (unit == u'"' || unit == u'\\') {
      escaped += {u'\\', unit};
    } else if (unit < u' ' || unit == u'\u2028' || unit == u'\u2029') {
      constexpr std::u16string_view kHex = u"0123456789abcdef";
      escaped +=
          {u'\\',          u'u', kHex[unit >> 12], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15],
           kHex[unit & 15]};
    } else {
      escaped += unit;
    }
  }
  return escaped;
}

// The copy of the logo that the page has loaded; empty when there is none. The animation starts
// all the same.
std::u16string GetCachedIconPath(std::u16string_view icon_url) {
  const auto cached = icon_url.empty() ? std::nullopt : platform::FindCachedPicture(icon_url);
  const std::u16string path = cached ? platform::FromNativePath(*cached) : u"";
  return path.size() <= kMaxPathLength ? path : u"";
}

std::u16string MakeUpdateEntry(uint32_t app_id, std::u16string_view version) {
  std::u16string entry = u" {appID:" + NumberToWide(app_id);
  const std::u16string_view tail = u" },";
  if (!version.empty()) {
    const std::u16string_view head = u", version:\"";
    // Cut the version, not the entry, so that the list keeps its shape.
    const size_t room = kMaxEntryLength - entry.size() - head.size() - 1 - tail.size();
    std::u16string quoted = EscapeForQuotes(version);
    while (quoted.size() > room) {
      version = platform::CutText(version, version.size() - 1);
      quoted = EscapeForQuotes(version);
    }
    entry.append(head).append(quoted).append(u"\"");
  }
  return entry.append(tail);
}

}  // namespace

AppManagerModuleImpl::~AppManagerModuleImpl() { Uninit(); }

bool AppManagerModuleImpl::FetchModules() {
  if (!velmo_) velmo_ = FindModule<IVelmoModule>(owner());
  if (!run_info_) {
    auto* app_info = FindModule<AppRunInfo>(owner());
    run_info_ = app_info ? app_info->GetRunInfo() : nullptr;
  }
  return velmo_ && run_info_ && FindModule<IAppManagerModule>(owner()) == this;
}

bool AppManagerModuleImpl::Init() {
  auto* app_info = FindModule<AppRunInfo>(owner());
  run_info_ = app_info ? app_info->GetRunInfo() : nullptr;
  if (!run_info_) return false;
  const ClassId class_id = run_info_->classId;
  AddAppInstallListener({this, [this](uint32_t app_id, uint32_t,
                                      bool result) { FireEvent(kInstallEvent, app_id, result); }},
                        class_id);
  AddAppUnInstallListener(
      {this, [this](uint32_t app_id, bool result) { FireEvent(kUninstallEvent, app_id, result); }},
      class_id);
  AddAppUpdateListener(
      {this, [this](uint32_t app_id, bool result) { FireEvent(kUpdateEvent, app_id, result); }},
      class_id);
  return true;
}

bool AppManagerModuleImpl::Uninit() {
  if (run_info_) RemoveHostEventListeners(this, run_info_->classId);
  icons_.clear();
  return true;
}

void AppManagerModuleImpl::FireEvent(const char* name, uint32_t app_id, bool result) {
  if (!FetchModules()) return;
  if (run_info_->engine == Engine::kControl) {
    const RefPtr<IJsonParam> param = velmo_->NewParam();
    param->AddValue(u"appID", app_id);
    param->AddValue(u"result", result);
    velmo_->InvokeCallback(Utf8ToWide(name), param.get());
  } else {
    velmo_->OnEvent(name, MakeResultJsonWithData(
                              kClientEvent, 0, name,
                              platform::Json::Object({{"appID", app_id}, {"result", result}})));
  }
}

std::optional<std::u16string> AppManagerModuleImpl::GetAppList(std::span<const uint32_t> app_ids) {
  if (!FetchModules()) return std::nullopt;
  std::u16string list;
  // A shell that does not answer leaves the list empty.
  GetAppListCall(app_ids, list, run_info_->classId);
  return list;
}

bool AppManagerModuleImpl::InstallApp(uint32_t app_id, const Rect& icon,
                                      std::u16string_view icon_url) {
  return ChangeApp(Change::kInstall, app_id, icon, icon_url);
}

bool AppManagerModuleImpl::UpdateApp(uint32_t app_id, const Rect& icon,
                                     std::u16string_view icon_url) {
  return ChangeApp(Change::kUpdate, app_id, icon, icon_url);
}

bool AppManagerModuleImpl::ChangeApp(Change change, uint32_t app_id, const Rect& icon,
                                     std::u16string_view icon_url) {
  if (!FetchModules()) return false;
  if (!run_info_->online) {
    FireEvent(change == Change::kInstall ? kInstallEvent : kUpdateEvent, app_id, false);
    OfflineLogicCall(run_info_->frameWnd, run_info_->classId);
    return false;
  }
  icons_[app_id] = {GetCachedIconPath(icon_url), ToScreen(run_info_->frameWnd, icon)};
  if (change == Change::kInstall) {
    InstallAppCall(app_id, run_info_->installArg, run_info_->classId);
  } else {
    UpdateAppInfoCall(app_id, run_info_->classId);
  }
  FinishInstallAnimation(app_id);
  return true;
}

void AppManagerModuleImpl::FinishInstallAnimation(uint32_t app_id) {
  const auto found = icons_.find(app_id);
  if (found == icons_.end() || !FetchModules()) return;
  const IconRecord record = std::move(found->second);
  icons_.erase(found);
  DoPreInstallAnimationCall(app_id, record.path, record.rect, run_info_->classId);
}

bool AppManagerModuleImpl::UninstallApp(uint32_t app_id) {
  return FetchModules() && Succeeded(UninstallAppCall(app_id, run_info_->classId));
}

bool AppManagerModuleImpl::RunApp(uint32_t app_id) {
  if (!FetchModules()) return false;
  const HostHandler<uint32_t, bool> on_run{this, [this](uint32_t ran_id, bool) {
                                             if (FetchModules()) {
                                               APPClickReportCall(ran_id, kClickSourceAppStore,
                                                                  kDefaultClassId);
                                             }
                                           }};
  return Succeeded(RunAppCall(app_id, kRunLaunchLine, on_run, run_info_->classId));
}

std::optional<std::u16string> AppManagerModuleImpl::GetUpdateList() {
  if (!FetchModules()) return std::nullopt;
  std::vector<uint32_t> app_ids;
  GetUpdateListCall(app_ids, kDefaultClassId);
  std::u16string list = u"{ applist: [";
  for (const uint32_t app_id : app_ids) {
    bool installed = false;
    if (Failed(CheckAppInstalledCall(app_id, installed, run_info_->classId)) || !installed) {
      continue;
    }
    std::u16string version;
    QueryAppInfoCall(app_id, u"version", version, run_info_->classId);
    list += MakeUpdateEntry(app_id, version);
  }
  if (const size_t comma = list.rfind(u','); comma != list.npos) list.erase(comma);
  return list + u"] }";
}

uint32_t AppManagerModuleImpl::GetAppCount() {
  uint32_t count = 0;
  GetAppCountCall(count, kDefaultClassId);
  return count;
}

}  // namespace velmo
