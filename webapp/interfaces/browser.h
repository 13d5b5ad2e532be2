#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "webapp/interfaces/json_values.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

class BrowserService;

// The timer on which a window drives IVLBrowser::OnTimer until OnScrollDone.
inline constexpr uintptr_t kPageReadyTimerId = 201;

// In OnCommandStateChange, the command that the event is not about.
inline constexpr int kCommandUnchanged = -1;

// What happens in a browser's page. The receiver may destroy the browser from any of these.
class IVLBrowserEvent {
 public:
  virtual HResult OnStatusTextChange(std::u16string_view text) = 0;
  // A top-level navigation failed. `error` is 0 for an HTTP error status.
  virtual HResult OnNavigateError(HResult error, uint32_t reserved) = 0;
  virtual HResult Reserved2() = 0;
  // The top document has loaded, or the frame that ReloadAppFrame refreshed.
  virtual HResult OnDocumentComplete() = 0;
  virtual HResult OnLoadingText(uint32_t step, std::u16string_view text) = 0;
  virtual HResult GetAppId(uint32_t* app_id) = 0;
  // A success cancels the window that the engine would open itself.
  virtual HResult OnNewWindow(std::u16string_view url, bool user_initiated) = 0;
  virtual HResult ExecuteScript(std::u16string_view script) = 0;
  // The page-ready probe succeeded.
  virtual HResult OnScrollDone() = 0;
  virtual HResult OnCommandStateChange(bool enabled, int forward, int back) = 0;

 protected:
  ~IVLBrowserEvent() = default;
};

// The same events as a window with several browsers receives them.
class IVLBrowserEventAgent {
 public:
  virtual HResult OnStatusTextChange(BrowserId id, std::u16string_view text) = 0;
  virtual HResult OnNavigateError(BrowserId id, HResult error, uint32_t reserved) = 0;
  virtual HResult Reserved2(BrowserId id) = 0;
  virtual HResult OnDocumentComplete(BrowserId id) = 0;
  virtual HResult OnLoadingText(BrowserId id, uint32_t step, std::u16string_view text) = 0;
  virtual HResult GetAppId(BrowserId id, uint32_t* app_id) = 0;
  virtual HResult OnNewWindow(BrowserId id, std::u16string_view url, bool user_initiated) = 0;
  virtual HResult ExecuteScript(BrowserId id, std::u16string_view script) = 0;
  virtual HResult OnScrollDone(BrowserId id) = 0;
  virtual HResult OnCommandStateChange(BrowserId id, bool enabled, int forward, int back) = 0;

 protected:
  ~IVLBrowserEventAgent() = default;
};

// One page in a child window, on either engine. Its owner ends it with Destroy and frees it with
// DeleteSoon. The order of the operations is the contract with the engine library; the reserved
// ones only keep their places.
class IVLBrowser {
 public:
  virtual ~IVLBrowser() = default;

  virtual WindowHandle Create(WindowHandle parent, const Rect& rect) = 0;
  virtual bool Destroy() = 0;
  virtual WindowHandle GetHwnd() = 0;
  virtual uint32_t Reserved4(uint32_t, uint32_t) { return 0; }
  // Sent with every later Navigate and Reload.
  virtual bool AppendRequestHeader(OptionalText name, OptionalText value) = 0;
  virtual bool Navigate(std::u16string_view url) = 0;
  virtual bool GoBack() = 0;
  virtual bool GoForward() = 0;
  virtual bool Reload() = 0;
  // Refreshes the document's first frame.
  virtual bool ReloadAppFrame() = 0;
  virtual bool Stop() = 0;
  virtual uint32_t Reserved12(std::u16string, uint32_t) { return 0; }
  // kOk when the browser has taken the message as an accelerator.
  virtual HResult PreTranslateMessage(const Message& message) = 0;
  // In the top window.
  virtual bool ExecuteScript(std::u16string_view script) = 0;
  // The browser holds a reference until it is destroyed.
  virtual bool SetExternal(Dispatch* external) = 0;
  virtual void SetRegistry(BrowserService* registry) = 0;
  virtual uint32_t Reserved17() { return 0; }
  virtual void Reserved18(uint32_t) {}
  virtual bool SetEventHandler(IVLBrowserEvent* handler) = 0;
  // Hiding them holds from the next document on, and for good.
  virtual bool SetScrollBars(bool show) = 0;
  virtual void OnTimer(uintptr_t /*timer_id*/) {}
  // Cut to fit `capacity` characters with a terminator.
  virtual std::u16string GetDocumentUrl(size_t capacity) = 0;
  // That of the document's only frame, or else the browser's location.
  virtual std::u16string GetAppFrameUrl(size_t capacity) = 0;
  virtual std::optional<std::u16string> GetTitle() = 0;
  virtual RefPtr<IJsonParam> CreateJsonParam() = 0;
  virtual void Reserved26() {}
  // Posts the page-ready timer's tick to `window` once, when the probe's answer may have changed,
  // so that the window's timer may sleep meanwhile. False when the browser cannot tell, and the
  // window must go on probing on its timer.
  virtual bool WatchPageReady(WindowHandle /*window*/) { return false; }
};

}  // namespace velmo
