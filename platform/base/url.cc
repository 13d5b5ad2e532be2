#include "platform/base/url.h"

#include <gio/gio.h>

#include <algorithm>

#include "platform/base/glib_ptr.h"
#include "platform/base/log.h"
#include "platform/base/text.h"

namespace velmo::platform {
namespace {

// To the engine a backslash ends the authority as a slash does; to GUri it does not.
constexpr std::u16string_view kAuthorityEnds = u"/\\?#";

// "scheme://authority" of an http or https URL.
std::u16string_view CutAfterAuthority(std::u16string_view url) {
  for (const std::u16string_view scheme : {u"http://", u"https://"}) {
    if (EqualsIgnoringCase(url.substr(0, scheme.size()), scheme)) {
      return url.substr(0, url.find_first_of(kAuthorityEnds, scheme.size()));
    }
  }
  return {};
}

}  // namespace

std::u16string GetWebHost(std::u16string_view url) {
  const std::u16string_view start = CutAfterAuthority(url);
  // The engine drops or refuses these, so what GUri makes of them says nothing about the host.
  if (std::ranges::any_of(start, [](char16_t unit) { return unit <= u' '; })) return {};

  const Owned<GUri, g_uri_unref> uri(
      g_uri_parse(WideToUtf8(start).c_str(), G_URI_FLAGS_NONE, nullptr));
  const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
  return host ? ToLowerCase(Utf8ToWide(host)) : std::u16string();
}

bool OpenInDefaultBrowser(std::u16string_view url) {
  if (!IsWebUrl(url)) return false;

  // Asking for the handler by scheme keeps GIO from fetching the URL to guess its type.
  const std::string uri = WideToUtf8(url);
  const std::string scheme = WideToUtf8(ToLowerCase(url.substr(0, url.find(u':'))));
  const GObjectPtr<GAppInfo> browser(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
  GList uris{.data = const_cast<char*>(uri.c_str())};
  if (!browser || !g_app_info_launch_uris(browser.get(), &uris, nullptr, nullptr)) {
    LogPrint(LogLevel::kWarning, "Platform", "The default browser could not be started");
  }
  return true;
}

std::u16string RemoveKeysFromUrl(std::u16string_view url) {
  // A URL that travels inside another's query has its separators percent-encoded.
  static GRegex* const kKeyValue = g_regex_new(
      R"(((?:[?&#;-]|%3F|%26|%23)(?:client)?key)(?:(=)[^&#\s]*|(%3D)(?:(?!%26)[^&#\s])*))",
      G_REGEX_CASELESS, G_REGEX_MATCH_DEFAULT, nullptr);
  const std::string text = WideToUtf8(url);
  const GCharPtr cleaned(g_regex_replace(kKeyValue, text.c_str(), std::ssize(text), 0, R"(\1\2\3)",
                                         G_REGEX_MATCH_DEFAULT, nullptr));
  return cleaned ? Utf8ToWide(cleaned.get()) : std::u16string();
}

}  // namespace velmo::platform
