#include "webapp/script/method_filter.h"

#include <algorithm>

#include "platform/base/settings.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/script/app_documents.h"
#include "webapp/script/dispatch_base.h"

namespace velmo {
namespace {

// Methods that pages call before they can have the key, or that only reach the page itself.
constexpr std::u16string_view kFreeMethods[] = {
    u"setEvent",   u"getKey",    u"getVersion", u"setKey",       u"postMessage",
    u"unloadPage", u"onMessage", u"close",      u"notifyParent",
};

// What a guest may call, by the path at which pages reach it: the platform's version, and the
// messages between the origins of one browser, which are filed under the caller's own origin.
// velmo.window.postMessage is not among them: it calls the functions that the app set by name.
constexpr std::u16string_view kGuestMethods[] = {
    u"velmo.system.getVersion",
    u"velmo.postMessage",
    u"velmo.onMessage",
    u"velmo.unloadPage",
};

RunInfo* GetRunInfo(BrowserService* context) {
  auto* app_info = FindModule<AppRunInfo>(context);
  return app_info ? app_info->GetRunInfo() : nullptr;
}

bool IsOpenToGuests(const DispatchBase& object, std::u16string_view method) {
  const std::u16string path = object.path() + u"." + std::u16string(method);
  return std::ranges::find(kGuestMethods, std::u16string_view(path)) != std::end(kGuestMethods);
}

}  // namespace

MethodFilter::MethodFilter() : free_methods_(std::begin(kFreeMethods), std::end(kFreeMethods)) {}

void MethodFilter::SetCallingDocument(const platform::CallingDocument& caller) {
  caller_ = caller;
  if (caller.origin.empty()) {
    page_url_.Parse(caller.url);
  } else {
    page_url_.ParseDocument(caller.url, caller.origin);
  }
  filtering_ = !page_url_.IsVmOrigin();
}

void MethodFilter::SetPageUrl(std::u16string_view url, std::u16string_view origin) {
  SetCallingDocument({.url = std::u16string(url), .origin = std::u16string(origin), .top = true});
}

bool MethodFilter::IsVmHost(std::u16string_view url) const { return UrlOrigin(url).IsVmOrigin(); }

bool MethodFilter::IsRestrictedMethod(std::u16string_view name) const {
  return !free_methods_.contains(name);
}

bool MethodFilter::IsAllowedEventName(std::u16string_view name) const {
  return !filtering_ || !blocked_events_.contains(name);
}

bool MethodFilter::IsTrustedApp(const DispatchBase& object) const {
  const RunInfo* run_info = GetRunInfo(object.context());
  return run_info && run_info->appId == kAppStoreId;
}

bool MethodFilter::CheckClientKey(const DispatchBase& object, Arguments arguments) const {
  const auto* key = arguments.empty() ? nullptr : std::get_if<std::u16string>(&arguments[0]);
  const RunInfo* run_info = GetRunInfo(object.context());
  return key && run_info && !run_info->accessKey.empty() && *key == run_info->accessKey;
}

bool MethodFilter::IsGuestCalling(BrowserService* context) const {
  if (caller_.top) return false;
  const RunInfo* run_info = GetRunInfo(context);
  const std::u16string_view start_url =
      run_info && run_info->appInfo ? std::u16string_view(run_info->appInfo->runUrl) : u"";
  return !IsAppDocument(caller_, start_url);
}

std::optional<Arguments> MethodFilter::PassGate(const DispatchBase& object,
                                                std::u16string_view method,
                                                Arguments arguments) const {
  if (IsGuestCalling(object.context())) {
    if (IsOpenToGuests(object, method)) return arguments;
    return std::nullopt;
  }
  if (IsTrustedApp(object) || !IsRestrictedMethod(method)) return arguments;
  if (!CheckClientKey(object, arguments)) return std::nullopt;
  return arguments.subspan(1);
}

}  // namespace velmo
