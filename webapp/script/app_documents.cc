#include "webapp/script/app_documents.h"

#include "platform/base/settings.h"
#include "platform/base/text.h"
#include "webapp/common/securityorigin.h"

namespace velmo {
namespace {

constexpr std::u16string_view kVmPage = u"/vm.html";

bool IsDefaultPort(std::u16string_view scheme, std::u16string_view port) {
  return port.empty() || (scheme == u"http" && port == u"80") ||
         (scheme == u"https" && port == u"443");
}

// The origin of the page that the start URL's VM page shows, when the start URL is the VM host's
// page and the VM page is what the caller's page has on top.
std::u16string GetShownPageOrigin(const platform::CallingDocument& caller,
                                  std::u16string_view start_url) {
  const size_t vm_page = start_url.find(kVmPage);
  if (vm_page == start_url.npos) return {};
  const std::u16string vm_origin = GetWebOrigin(start_url.substr(0, vm_page));
  if (vm_origin.empty() ||
      vm_origin != GetWebOrigin(platform::GetSetting(platform::Setting::kVmUrl)) ||
      vm_origin != caller.top_origin) {
    return {};
  }
  return GetWebOrigin(start_url.substr(vm_page + kVmPage.size()));
}

}  // namespace

std::u16string GetWebOrigin(std::u16string_view url) {
  const size_t separator = url.find(u"://");
  if (separator == url.npos) return {};
  const std::u16string scheme = platform::ToLowerCase(url.substr(0, separator));
  if (scheme != u"http" && scheme != u"https") return {};
  // A browser ends the authority of a web URL at a backslash too.
  std::u16string_view authority = url.substr(separator + 3);
  authority = authority.substr(0, authority.find_first_of(u"/\\?#"));
  if (const size_t at = authority.rfind(u'@'); at != authority.npos) {
    authority.remove_prefix(at + 1);
  }
  std::u16string_view host = authority;
  std::u16string_view port;
  // The colon of a port comes after the bracket that closes an IPv6 address.
  const size_t colon = authority.rfind(u':');
  if (colon != authority.npos && authority.find(u']', colon) == authority.npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return {};
  std::u16string origin = scheme + u"://" + platform::ToLowerCase(host);
  if (!IsDefaultPort(scheme, port)) origin += u":" + std::u16string(port);
  return origin;
}

bool IsAppDocument(const platform::CallingDocument& caller, std::u16string_view start_url) {
  if (caller.top) return true;
  if (caller.origin.empty() || UrlOrigin::IsOpaque(caller.origin)) return false;
  if (caller.origin == caller.top_origin) return true;
  return caller.origin == GetShownPageOrigin(caller, start_url);
}

}  // namespace velmo
