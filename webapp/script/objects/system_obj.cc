#include "webapp/script/objects/system_obj.h"

#include <vector>

#include "webapp/common/text_helpers.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/modules/system_module.h"
#include "webapp/script/arguments.h"
#include "webapp/script/json_callback.h"
#include "webapp/script/json_param.h"

namespace velmo {
namespace {

// The whole numbers among the items; other items are skipped. Nothing for an array that is too
// long to read.
std::optional<std::vector<uint32_t>> ReadUins(Arguments arguments) {
  Variant member;
  std::vector<uint32_t> uins;
  const auto* array = Succeeded(GetArgValue(arguments, u"uins", member))
                          ? std::get_if<RefPtr<Dispatch>>(&member)
                          : nullptr;
  if (!array || !*array) return uins;
  const uint32_t count = GetArrayLength(array->get());
  if (count > kMaxArrayLength) return std::nullopt;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t uin = 0;
    if (Succeeded(GetArrayItemInt(array->get(), i, uin)))
      uins.push_back(static_cast<uint32_t>(uin));
  }
  return uins;
}

std::shared_ptr<IJsonCallback> ReadCallback(Arguments arguments) {
  RefPtr<Dispatch> function;
  GetArgObject(arguments, u"callback", function);
  return NewJsonCallback(function);
}

RefPtr<Dispatch> MakeParam(std::u16string_view name, std::u16string value) {
  const RefPtr<JsonParam> param = NewJsonParam();
  param->AddValue(name, std::move(value));
  return RefPtr<Dispatch>(param->AsDispatch());
}

}  // namespace

bool SystemObj::Init() {
  AddMethod(u"shareApp", &SystemObj::ShareApp);
  AddMethod(u"getVersion", &SystemObj::GetVersion);
  AddMethod(u"getInstanceID", &SystemObj::GetInstanceID);
  AddMethod(u"runSettingCenter", &SystemObj::RunSettingCenter);
  AddMethod(u"shareAppEx", &SystemObj::ShareAppEx);
  AddMethod(u"setKey", &SystemObj::SetKey);
  AddMethod(u"getKey", &SystemObj::GetKey);
  AddMethod(u"setWallpaper", &SystemObj::SetWallpaper);
  AddMethod(u"runPersonalCenter", &SystemObj::RunPersonalCenter);
  return true;
}

HResult SystemObj::ShareApp(Arguments arguments, Variant*) {
  auto* system = Find<ISystemModule>();
  auto* app_info = Find<AppRunInfo>();
  if (!system || !app_info || !app_info->GetRunInfo()) return kFail;
  const auto message = GetArgText(arguments, u"msg");
  const auto title = GetArgText(arguments, u"title");
  const auto picture = GetArgText(arguments, u"pic");
  const auto description = GetArgText(arguments, u"desc");
  const auto parameter = GetArgText(arguments, u"param");
  const auto button_text = GetArgText(arguments, u"shareBtnText");
  int32_t app_id = 0;
  GetArgInt(arguments, u"appID", app_id);
  const RunInfo& run_info = *app_info->GetRunInfo();
  ShareRecord record{.app_id = static_cast<uint32_t>(app_id),
                     .message = message,
                     .title = title,
                     .picture = picture,
                     .description = description,
                     .parameter = parameter,
                     .button_text = button_text,
                     .frame = run_info.frameWnd,
                     .second_window = run_info.openerWnd};
  return system->ShareApp(record) ? kOk : kFail;
}

HResult SystemObj::GetVersion(Arguments, Variant* result) {
  auto* system = Find<ISystemModule>();
  if (!system) return kFail;
  const auto version = system->GetVersion();
  if (!version || !result) return kFail;
  *result = MakeParam(u"version", *version);
  return kOk;
}

HResult SystemObj::GetInstanceID(Arguments, Variant* result) {
  auto* system = Find<ISystemModule>();
  if (!system || !result) return kFail;
  *result = NumberToWide(system->GetInstanceID());
  return kOk;
}

HResult SystemObj::RunSettingCenter(Arguments arguments, Variant*) {
  auto* system = Find<ISystemModule>();
  if (!system) return kFail;
  system->RunSettingCenter(GetArgText(arguments, u"pageID"));
  return kOk;
}

HResult SystemObj::ShareAppEx(Arguments arguments, Variant*) {
  auto* system = Find<ISystemModule>();
  auto* app_info = Find<AppRunInfo>();
  if (!system || !app_info) return kFail;
  const auto uins = ReadUins(arguments);
  if (!uins) return kInvalidArgument;
  const auto title = GetArgText(arguments, u"title");
  const auto type = GetArgText(arguments, u"type");
  const auto picture = GetArgText(arguments, u"pic");
  const auto content = GetArgText(arguments, u"content");
  int32_t app_id = 0;
  GetArgInt(arguments, u"appID", app_id);
  const ShareExRecord record{.app_id = static_cast<uint32_t>(app_id),
                             .content = content,
                             .title = title,
                             .picture = picture,
                             .uins = *uins,
                             .type = type,
                             .callback = ReadCallback(arguments)};
  return system->ShareAppEx(record) ? kOk : kFail;
}

HResult SystemObj::SetKey(Arguments arguments, Variant*) {
  auto* app_info = Find<AppRunInfo>();
  if (!Find<ISystemModule>() || !app_info || !app_info->GetRunInfo()) return kFail;
  std::u16string key;
  if (Failed(GetArgString(arguments, u"key", key))) return kInvalidArgument;
  app_info->GetRunInfo()->accessKey = std::move(key);
  return kOk;
}

HResult SystemObj::GetKey(Arguments arguments, Variant* result) {
  auto* app_info = Find<AppRunInfo>();
  if (!app_info) return kFail;
  int32_t token = 0;
  if (Failed(GetArgInt(arguments, u"clientToken", token)) || token == 0) return kInvalidArgument;
  const std::u16string* key = app_info->GetKey(static_cast<uint32_t>(token));
  if (!key) return kInvalidArgument;
  if (result) *result = MakeParam(u"key", *key);
  return kOk;
}

HResult SystemObj::SetWallpaper(Arguments arguments, Variant*) {
  auto* system = Find<ISystemModule>();
  if (!system) return kFail;
  const auto url = GetArgText(arguments, u"url");
  if (!url) return kInvalidArgument;
  system->SetWallpaper(*url, GetArgText(arguments, u"type"));
  return kOk;
}

HResult SystemObj::RunPersonalCenter(Arguments arguments, Variant*) {
  auto* system = Find<ISystemModule>();
  if (!system) return kFail;
  int32_t uin = 0;
  if (Failed(GetArgInt(arguments, u"uin", uin)) || uin == 0) return kInvalidArgument;
  system->RunPersonalCenter(static_cast<uint32_t>(uin));
  return kOk;
}

}  // namespace velmo
