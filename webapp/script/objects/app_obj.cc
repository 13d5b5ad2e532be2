#include "webapp/script/objects/app_obj.h"

#include <set>

#include "webapp/common/text_helpers.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/modules/app_module.h"
#include "webapp/script/arguments.h"
#include "webapp/script/json_param.h"

namespace velmo {
namespace {

// Each name that is no URL is a blocking question to the shell.
constexpr uint32_t kMaxQueryFields = 32;

}  // namespace

bool AppObj::Init() {
  AddMethod(u"getStartInfo", &AppObj::GetStartInfo);
  AddMethod(u"queryInfo", &AppObj::QueryInfo);
  app_ = Find<IAppModule>();
  return true;
}

void AppObj::Reset() {
  app_ = nullptr;
  DispatchBase::Reset();
}

HResult AppObj::GetStartInfo(Arguments, Variant* result) {
  const auto start = app_ ? app_->GetStartInfo() : std::nullopt;
  if (!start) return kFail;
  if (result) {
    const RefPtr<JsonParam> info = NewJsonParam();
    // As text: a page's numbers cannot hold every count of milliseconds.
    info->AddValue(u"startTime", NumberToWide(start->start_time));
    info->AddValue(u"startSource", start->start_source);
    *result = RefPtr<Dispatch>(info->AsDispatch());
  }
  return kOk;
}

HResult AppObj::QueryInfo(Arguments arguments, Variant* result) {
  if (!result) return kInvalidArgument;
  auto* app_info = Find<AppRunInfo>();
  RefPtr<Dispatch> fields;
  std::u16string token_text;
  if (!app_info || Failed(GetArgObject(arguments, u"field", fields)) ||
      Failed(GetArgString(arguments, u"clientToken", token_text))) {
    return kFail;
  }
  const uint32_t count = GetArrayLength(fields.get());
  if (count == 0) return kFail;
  if (count > kMaxQueryFields) return kInvalidArgument;
  const auto token = static_cast<uint32_t>(platform::ParseDecimal(token_text));
  const RefPtr<JsonParam> answer = NewJsonParam();
  std::set<std::u16string> asked;
  for (uint32_t i = 0; i < count; ++i) {
    std::u16string name;
    if (Failed(GetArrayItemString(fields.get(), i, name)) || !asked.insert(name).second) continue;
    char16_t* value = nullptr;
    if (app_info->GetValue(token, name, &value) && value)
      answer->AddValue(name, std::u16string(value));
    context()->FreeBuffer(value);
  }
  *result = RefPtr<Dispatch>(answer->AsDispatch());
  return kOk;
}

}  // namespace velmo
