#include "webapp/script/objects/velmo_obj.h"

#include "webapp/interfaces/app_run_info.h"
#include "webapp/interfaces/velmo_module.h"
#include "webapp/script/arguments.h"
#include "webapp/script/json_callback.h"
#include "webapp/script/method_filter.h"
#include "webapp/script/objects/answer.h"
#include "webapp/script/objects/app_manager_obj.h"
#include "webapp/script/objects/app_obj.h"
#include "webapp/script/objects/perform_obj.h"
#include "webapp/script/objects/system_obj.h"
#include "webapp/script/objects/window_obj.h"

namespace velmo {
namespace {

bool HasAppManager(BrowserService* context) {
  auto* app_info = FindModule<AppRunInfo>(context);
  const RunInfo* run_info = app_info ? app_info->GetRunInfo() : nullptr;
  return run_info && (run_info->appId == kAppStoreId || run_info->appId == kPersonalCenterId);
}

// The page's function that is the last argument.
RefPtr<Dispatch> GetLastFunction(Arguments arguments) {
  const auto* function = std::get_if<RefPtr<Dispatch>>(&arguments.back());
  return function ? *function : nullptr;
}

}  // namespace

bool VelmoObj::Init() {
  // A child that fails its Init leaves no member.
  AddChild(u"window", platform::MakeRef<WindowObj>());
  AddChild(u"system", platform::MakeRef<SystemObj>());
  AddChild(u"app", platform::MakeRef<AppObj>());
  AddChild(u"perform", platform::MakeRef<PerformObj>());
  if (HasAppManager(context())) AddChild(u"appmanager", platform::MakeRef<AppManagerObj>());
  AddMethod(u"setEvent", &VelmoObj::SetEvent);
  AddMethod(u"addEvent", &VelmoObj::AddEvent);
  AddMethod(u"removeEvent", &VelmoObj::RemoveEvent);
  AddMethod(u"postMessage", &VelmoObj::PostMessage);
  AddMethod(u"onMessage", &VelmoObj::OnMessage);
  AddMethod(u"onClientEvent", &VelmoObj::OnClientEvent);
  AddMethod(u"unloadPage", &VelmoObj::UnloadPage);
  return true;
}

HResult VelmoObj::SetEvent(Arguments arguments, Variant* result) {
  if (arguments.size() < 2) return kInvalidArgument;
  const RefPtr<Dispatch> function = GetLastFunction(arguments);
  const auto name = GetPositionalString(arguments, arguments.size() - 2);
  if (!function || !name) return kFail;
  if (!MethodFilter::Instance().IsAllowedEventName(*name)) return kInvalidArgument;
  auto* velmo = Find<IVelmoModule>();
  if (!velmo) return kFail;
  return Answer(velmo->SetCallback(*name, NewJsonCallback(function)), result);
}

HResult VelmoObj::AddEvent(Arguments arguments, Variant* result) {
  return ChangeSubscription(arguments, result, &IVelmoModule::Subscribe);
}

HResult VelmoObj::RemoveEvent(Arguments arguments, Variant* result) {
  return ChangeSubscription(arguments, result, &IVelmoModule::Unsubscribe);
}

HResult VelmoObj::ChangeSubscription(Arguments arguments, Variant* result,
                                     bool (IVelmoModule::*change)(OptionalText)) {
  if (arguments.empty()) return kInvalidArgument;
  auto* velmo = Find<IVelmoModule>();
  if (!velmo) return kFail;
  return Answer((velmo->*change)(GetArgText(arguments, u"eventName")), result);
}

HResult VelmoObj::PostMessage(Arguments arguments, Variant* result) {
  if (arguments.size() < 2) return kInvalidArgument;
  const auto data = GetPositionalString(arguments, arguments.size() - 2);
  const auto target_origin = GetPositionalString(arguments, arguments.size() - 1);
  if (!data || !target_origin) return kInvalidArgument;
  auto* velmo = Find<IVelmoModule>();
  if (!velmo) return kFail;
  return Answer(velmo->PostMessageToOrigin(*data, *target_origin), result);
}

HResult VelmoObj::OnMessage(Arguments arguments, Variant* result) {
  return SetListener(arguments, result, &IVelmoModule::AddMessageListener);
}

HResult VelmoObj::OnClientEvent(Arguments arguments, Variant* result) {
  return SetListener(arguments, result, &IVelmoModule::SetEventSink);
}

HResult VelmoObj::SetListener(Arguments arguments, Variant* result,
                              bool (IVelmoModule::*set)(std::shared_ptr<IJsonCallback>)) {
  if (arguments.empty()) return kInvalidArgument;
  const RefPtr<Dispatch> function = GetLastFunction(arguments);
  if (!function || !context()) return kFail;
  auto* velmo = Find<IVelmoModule>();
  if (!velmo) return kFail;
  return Answer((velmo->*set)(NewJsonCallback(function)), result);
}

HResult VelmoObj::UnloadPage(Arguments /*arguments*/, Variant* result) {
  auto* velmo = Find<IVelmoModule>();
  if (!velmo) return kFail;
  return Answer(velmo->RemoveMessageListener(), result);
}

}  // namespace velmo
