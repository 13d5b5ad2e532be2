#include "webapp/script/objects/app_manager_obj.h"

#include <vector>

#include "webapp/host_calls.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/interfaces/velmo_module.h"
#include "webapp/modules/app_manager_module.h"
#include "webapp/script/arguments.h"

namespace velmo {
namespace {

struct IconArgs {
  Rect rect;
  std::u16string url;
};

int32_t ReadInteger(Dispatch* object, std::u16string_view name) {
  Variant value;
  if (Failed(platform::GetDispatchProperty(object, name, value))) return 0;
  return platform::ConvertToInteger(value);
}

IconArgs ReadIconArgs(Arguments arguments) {
  IconArgs icon;
  RefPtr<Dispatch> rect;
  if (Succeeded(GetArgObject(arguments, u"appIconRect", rect))) {
    const int32_t left = ReadInteger(rect.get(), u"left");
    const int32_t top = ReadInteger(rect.get(), u"top");
    icon.rect = {left, top, left + ReadInteger(rect.get(), u"width"),
                 top + ReadInteger(rect.get(), u"height")};
  }
  GetArgString(arguments, u"appLogoURL", icon.url);
  return icon;
}

// An app id that is no number or 0 reads as nothing.
std::optional<uint32_t> ReadAppId(Arguments arguments) {
  int32_t app_id = 0;
  if (Failed(GetArgInt(arguments, u"appID", app_id)) || app_id == 0) return std::nullopt;
  return static_cast<uint32_t>(app_id);
}

std::optional<uint32_t> ReadListedAppId(Dispatch* array, uint32_t index) {
  RefPtr<Dispatch> item;
  Variant app_id;
  if (Failed(GetArrayItemObject(array, index, item)) ||
      Failed(platform::GetDispatchProperty(item.get(), u"appID", app_id))) {
    return std::nullopt;
  }
  if (const auto* number = std::get_if<int32_t>(&app_id)) return static_cast<uint32_t>(*number);
  if (const auto* text = std::get_if<std::u16string>(&app_id)) {
    return static_cast<uint32_t>(platform::ParseDecimal(*text));
  }
  return std::nullopt;
}

}  // namespace

bool AppManagerObj::Init() {
  AddMethod(u"installApp", &AppManagerObj::InstallApp);
  AddMethod(u"getAppList", &AppManagerObj::GetAppList);
  AddMethod(u"UninstallApp", &AppManagerObj::UninstallApp);
  AddMethod(u"uninstallApp", &AppManagerObj::UninstallApp);
  AddMethod(u"getUpdateList", &AppManagerObj::GetUpdateList);
  AddMethod(u"getVelmoInfo", [](Arguments, Variant*) { return kOk; });
  AddMethod(u"runApp", &AppManagerObj::RunApp);
  AddMethod(u"updateApp", &AppManagerObj::UpdateApp);
  return true;
}

void AppManagerObj::Reset() {
  run_info_ = nullptr;
  velmo_ = nullptr;
  app_store_ = nullptr;
  DispatchBase::Reset();
}

bool AppManagerObj::FetchAppManagerModules() {
  if (!run_info_) {
    auto* app_info = Find<AppRunInfo>();
    run_info_ = app_info ? app_info->GetRunInfo() : nullptr;
  }
  if (!velmo_) velmo_ = Find<IVelmoModule>();
  if (!app_store_) app_store_ = Find<IAppManagerModule>();
  return run_info_ && velmo_ && app_store_;
}

HResult AppManagerObj::InstallApp(Arguments arguments, Variant*) {
  if (!FetchAppManagerModules()) return kFail;
  const auto app_id = ReadAppId(arguments);
  if (!app_id) return kInvalidArgument;
  const IconArgs icon = ReadIconArgs(arguments);
  return app_store_->InstallApp(*app_id, icon.rect, icon.url) ? kOk : kFail;
}

HResult AppManagerObj::GetAppList(Arguments arguments, Variant* result) {
  if (!FetchAppManagerModules()) return kFail;
  if (!result) return kInvalidArgument;
  RefPtr<Dispatch> list;
  if (Failed(GetArgObject(arguments, u"appList", list))) return kFail;
  const uint32_t count = GetArrayLength(list.get());
  if (count == 0) return kFail;
  if (count > kMaxArrayLength) return kInvalidArgument;
  std::vector<uint32_t> app_ids;
  for (uint32_t i = 0; i < count; ++i) {
    if (const auto app_id = ReadListedAppId(list.get(), i)) app_ids.push_back(*app_id);
  }
  const auto text = app_store_->GetAppList(app_ids);
  if (!text) return kFail;
  *result = *text;
  return kOk;
}

HResult AppManagerObj::UninstallApp(Arguments arguments, Variant*) {
  if (!FetchAppManagerModules()) return kFail;
  const auto app_id = ReadAppId(arguments);
  if (!app_id) return kOk;
  return app_store_->UninstallApp(*app_id) ? kOkFalse : kOk;
}

HResult AppManagerObj::GetUpdateList(Arguments, Variant* result) {
  if (!FetchAppManagerModules()) return kFail;
  if (!result) return kInvalidArgument;
  const auto text = app_store_->GetUpdateList();
  if (!text) return kFail;
  *result = *text;
  return kOk;
}

HResult AppManagerObj::RunApp(Arguments arguments, Variant*) {
  if (!FetchAppManagerModules()) return kFail;
  const auto app_id = ReadAppId(arguments);
  if (!app_id) return kOk;
  return app_store_->RunApp(*app_id) ? kOk : kFail;
}

HResult AppManagerObj::UpdateApp(Arguments arguments, Variant*) {
  if (!FetchAppManagerModules()) return kFail;
  const auto app_id = ReadAppId(arguments);
  if (!app_id) return kInvalidArgument;
  if (!run_info_->online) {
    OfflineLogicCall(run_info_->frameWnd, run_info_->classId);
    return kOk;
  }
  const IconArgs icon = ReadIconArgs(arguments);
  return app_store_->UpdateApp(*app_id, icon.rect, icon.url) ? kOk : kFail;
}

}  // namespace velmo
