#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "webapp/common/securityorigin.h"
#include "webapp/common/singlton.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

class DispatchBase;

// The call gate. A page of an app other than the app store may call only a few methods freely;
// every other method wants the window's access key as its first argument, which the gate takes
// away before the handler sees the arguments. The filter also knows which document asked for its
// external object last, in any window: that is the calling page.
class MethodFilter : public Singlton<MethodFilter> {
 public:
  // Every time a document asks for its external object. The origin, when given, is the one the
  // browser engine gives the document; else it is cut from the URL.
  void SetPageUrl(std::u16string_view url, std::u16string_view origin = {});
  UrlOrigin GetPageUrl() const { return page_url_; }

  bool IsVmHost(std::u16string_view url) const;
  bool IsRestrictedMethod(std::u16string_view name) const;
  bool IsAllowedEventName(std::u16string_view name) const;
  // The object belongs to a page of the app store.
  bool IsTrustedApp(const DispatchBase& object) const;
  // The first argument is the window's access key. An empty key opens nothing.
  bool CheckClientKey(const DispatchBase& object, Arguments arguments) const;

  // The arguments for the method's handler, or nothing when the call is refused.
  std::optional<Arguments> PassGate(const DispatchBase& object, std::u16string_view method,
                                    Arguments arguments) const;

 private:
  friend class Singlton<MethodFilter>;
  MethodFilter();

  UrlOrigin page_url_;
  bool filtering_ = false;
  std::set<std::u16string, std::less<>> blocked_events_;
  std::set<std::u16string, std::less<>> free_methods_;
};

}  // namespace velmo
