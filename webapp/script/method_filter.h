#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/page/calling_document.h"
#include "webapp/common/securityorigin.h"
#include "webapp/common/singlton.h"
#include "webapp/interfaces/browser_service.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

class DispatchBase;

// The call gate. A page of an app other than the app store may call only a few methods freely;
// every other method wants the window's access key as its first argument, which the gate takes
// away before the handler sees the arguments. The filter also knows which document makes the
// current call, in any window: that is the calling page.
//
// The window's key, its methods and the app store's exemption belong to the app's own documents
// (app_documents.h). A frame of another origin is a guest: it may call only the methods that reach
// nothing of the window's, and never with the key.
class MethodFilter : public Singlton<MethodFilter> {
 public:
  // Before every call that a document makes to its external object. Its origin, when given, is the
  // one the browser engine gives the document; else it is cut from the URL.
  void SetCallingDocument(const platform::CallingDocument& caller);
  // As a top document at that address.
  void SetPageUrl(std::u16string_view url, std::u16string_view origin = {});
  UrlOrigin GetPageUrl() const { return page_url_; }

  bool IsVmHost(std::u16string_view url) const;
  bool IsRestrictedMethod(std::u16string_view name) const;
  bool IsAllowedEventName(std::u16string_view name) const;
  // The object belongs to a page of the app store.
  bool IsTrustedApp(const DispatchBase& object) const;
  // The first argument is the window's access key. An empty key opens nothing.
  bool CheckClientKey(const DispatchBase& object, Arguments arguments) const;
  // The document that makes the current call is a guest of the window whose registry this is.
  bool IsGuestCalling(BrowserService* context) const;

  // The arguments for the method's handler, or nothing when the call is refused.
  std::optional<Arguments> PassGate(const DispatchBase& object, std::u16string_view method,
                                    Arguments arguments) const;

 private:
  friend class Singlton<MethodFilter>;
  MethodFilter();

  UrlOrigin page_url_;
  // Until a page calls, the caller is nobody's guest.
  platform::CallingDocument caller_{.top = true};
  bool filtering_ = false;
  std::set<std::u16string, std::less<>> blocked_events_;
  std::set<std::u16string, std::less<>> free_methods_;
};

}  // namespace velmo
