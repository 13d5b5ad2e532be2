#include "webapp/script/method_filter.h"

#include "platform/base/settings.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/script/dispatch_base.h"

namespace velmo {
namespace {

// Methods that pages call before they can have the key, or that only reach the page itself.
constexpr std::u16string_view kFreeMethods[] = {
    u"setEvent",   u"getKey",    u"getVersion", u"setKey",       u"postMessage",
    u"unloadPage", u"onMessage", u"close",      u"notifyParent",
};

RunInfo* GetRunInfo(const DispatchBase& object) {
  auto* app_info = FindModule<AppRunInfo>(object.context());
  return app_info ? app_info->GetRunInfo() : nullptr;
}

}  // namespace

MethodFilter::MethodFilter() : free_methods_(std::begin(kFreeMethods), std::end(kFreeMethods)) {}

void MethodFilter::SetPageUrl(std::u16string_view url, std::u16string_view origin) {
  if (origin.empty()) {
    page_url_.Parse(url);
  } else {
    page_url_.ParseDocument(url, origin);
  }
  filtering_ = !page_url_.IsVmOrigin();
}

bool MethodFilter::IsVmHost(std::u16string_view url) const { return UrlOrigin(url).IsVmOrigin(); }

bool MethodFilter::IsRestrictedMethod(std::u16string_view name) const {
  return !free_methods_.contains(name);
}

bool MethodFilter::IsAllowedEventName(std::u16string_view name) const {
  return !filtering_ || !blocked_events_.contains(name);
}

bool MethodFilter::IsTrustedApp(const DispatchBase& object) const {
  const RunInfo* run_info = GetRunInfo(object);
  return run_info && run_info->appId == kAppStoreId;
}

bool MethodFilter::CheckClientKey(const DispatchBase& object, Arguments arguments) const {
  const auto* key = arguments.empty() ? nullptr : std::get_if<std::u16string>(&arguments[0]);
  const RunInfo* run_info = GetRunInfo(object);
  return key && run_info && !run_info->accessKey.empty() && *key == run_info->accessKey;
}

std::optional<Arguments> MethodFilter::PassGate(const DispatchBase& object,
                                                std::u16string_view method,
                                                Arguments arguments) const {
  if (IsTrustedApp(object) || !IsRestrictedMethod(method)) return arguments;
  if (!CheckClientKey(object, arguments)) return std::nullopt;
  return arguments.subspan(1);
}

}  // namespace velmo
