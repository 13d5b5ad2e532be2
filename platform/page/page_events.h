#pragma once

#include <cstdint>
#include <string>

#include "platform/base/geometry.h"

namespace velmo::platform {

// Why a navigation did not give the page that was asked for. The engine above turns the kind into
// its own error codes.
struct NavigationError {
  enum class Kind {
    kHostNotFound,
    kCannotConnect,
    kTimedOut,
    kBadCertificate,
    kTooManyRedirects,
    kHttpStatus,      // The server answered, with `http_status` of 400 or more.
    kWebProcessGone,  // The page's process crashed, ran out of memory or was killed.
    kRefused,     // The engine would not make the request: a restricted port, a policy of its own.
    kCannotShow,  // The engine shows nothing of the URL's scheme.
    kNotShown,    // The answer is a download, or of a type that the engine cannot show.
    kOther,       // `message` says what.
  };

  Kind kind = Kind::kOther;
  std::u16string url;  // The address that was being navigated to.
  int http_status = 0;
  std::u16string message;  // The engine's reason, in its own words; may be empty.
  bool top_level = true;   // False for a frame's navigation.
};

// One request that the page made, as the page-load monitor records it. Times are milliseconds since
// 1970, as NowMilliseconds (platform/base/clock.h) gives them.
struct ResourceLoad {
  std::u16string url;
  std::u16string mime_type;
  int http_status = 0;  // 0 when no response came.
  int64_t sent_ms = 0;
  int64_t received_ms = 0;  // When the last of the response arrived.
  uint64_t byte_count = 0;
  bool failed = false;
};

// A script error that reached no handler of the page, in any frame.
struct ScriptError {
  std::u16string message;
  std::u16string url;
  int line = 0;
  int column = 0;
};

// What happens in one view, told to the one receiver that the view's owner gave it. Every call may
// destroy the view; the view looks at nothing of its own after a call that did. All of them arrive
// on the user-interface thread, none of them while the view is being created.
class PageEvents {
 public:
  // A navigation of the top document or of a frame begins, to the URL. For frames it is told when
  // their new document comes into being.
  virtual void OnNavigationStarted([[maybe_unused]] const std::u16string& url,
                                   [[maybe_unused]] bool top_level) {}
  // The top document changed to the one at the URL.
  virtual void OnNavigationCommitted([[maybe_unused]] const std::u16string& url) {}
  // Every navigation that neither gave way to another one nor was stopped by the owner, and did
  // not give its page: also when the engine refused it for reasons of its own. A frame's failure
  // is told with `top_level` false and changes nothing of the top document.
  virtual void OnNavigationFailed([[maybe_unused]] const NavigationError& error) {}
  // The top document has loaded; or, once after ReloadAppFrame, the app frame's new document.
  // Never for "about:blank", nor after a failure other than an HTTP error status, whose page the
  // server sent and which loads as any other.
  virtual void OnDocumentComplete([[maybe_unused]] const std::u16string& url,
                                  [[maybe_unused]] bool top_level) {}

  virtual void OnTitleChanged([[maybe_unused]] const std::u16string& title) {}
  // The URL under the pointer, or empty.
  virtual void OnStatusTextChanged([[maybe_unused]] const std::u16string& text) {}
  virtual void OnBackForwardChanged([[maybe_unused]] bool can_go_back,
                                    [[maybe_unused]] bool can_go_forward) {}

  // The page asks for a new window. True when the owner takes care of the URL; false lets it open
  // in a plain window of the page layer's own, without the external object.
  virtual bool OnNewWindowRequested([[maybe_unused]] const std::u16string& url,
                                    [[maybe_unused]] bool user_initiated) {
    return false;
  }

  virtual void OnScriptError([[maybe_unused]] const ScriptError& error) {}

  // The page's window.close(). Nothing closes by itself.
  virtual void OnCloseRequested() {}

  // The page's window.moveTo, moveBy, resizeTo or resizeBy asked for its window to take this
  // place on the screen. Nothing moves by itself.
  virtual void OnWindowGeometryRequested([[maybe_unused]] const Rect& requested) {}

  // True lets the menu or the drop happen.
  virtual bool OnContextMenu() { return false; }
  virtual bool OnDrop() { return false; }

  // One for each request of the page that ends, in any frame. A redirect ends the request that it
  // answers, and the request that follows it is one of its own.
  virtual void OnResourceLoaded([[maybe_unused]] const ResourceLoad& load) {}

 protected:
  ~PageEvents() = default;
};

}  // namespace velmo::platform
