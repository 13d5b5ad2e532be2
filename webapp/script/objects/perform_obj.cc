#include "webapp/script/objects/perform_obj.h"

#include "webapp/interfaces/module_host.h"
#include "webapp/modules/perform_module.h"
#include "webapp/script/arguments.h"
#include "webapp/script/json_param.h"

namespace velmo {

bool PerformObj::Init() {
  AddMethod(u"enable", &PerformObj::Enable);
  AddMethod(u"getLog", &PerformObj::GetLog);
  return true;
}

HResult PerformObj::Enable(Arguments arguments, Variant* result) {
  auto* perform = Find<IPerformModule>();
  if (!perform) return kFail;
  std::u16string type;
  if (Failed(GetArgString(arguments, u"type", type))) return kOk;
  bool on = false;
  GetArgBool(arguments, u"enable", on);
  perform->Enable(type, on);
  if (result) *result = on;
  return kOkFalse;
}

HResult PerformObj::GetLog(Arguments arguments, Variant* result) {
  if (!context()) return kFail;
  std::u16string type;
  if (Failed(GetArgString(arguments, u"type", type))) return kOkFalse;
  const RefPtr<JsonParam> log = NewJsonParam();
  context()->GetHost().GetPerformAgent().GetMonitorLog(type, kRequestLogType, log.get());
  if (result) *result = RefPtr<Dispatch>(log->AsDispatch());
  return kOk;
}

}  // namespace velmo
