#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sdk/inc/run_info.h"
#include "webapp/interfaces/browser.h"
#include "webapp/interfaces/message_observer.h"
#include "webapp/interfaces/module_host.h"
#include "webapp/windows/win_event.h"

namespace velmo {

class BrowserService;
class BrowserTable;
class PayWnd;
class VLWebAppWinIMP;

// One top-level window of one app: its skinned tabbed frame, the browsers of its tabs with their
// registries and script objects, and its launch record. It receives the frame's messages, its
// browsers' page events and the shell's network and login events. It owns the record, the frame,
// the browser table and a payment window opened from it.
//
// Whoever made it ends it with Teardown and frees it with DeleteSoon: the frame reports its end
// from inside its own window procedure, and a modal window of this one may still be on the stack.
class WebAppWndBase : public MessageObserverInterface,
                      public IVLBrowserEventAgent,
                      public ModuleHost {
 public:
  // Which address of its page a window goes by: that of the document or of the app's frame in it.
  enum class PageUrl { kAppFrame, kDocument };

  explicit WebAppWndBase(PageUrl page_url);
  WebAppWndBase(const WebAppWndBase&) = delete;
  WebAppWndBase& operator=(const WebAppWndBase&) = delete;
  virtual ~WebAppWndBase();

  // What the window factory calls. A class that the factory does not make refuses.
  virtual bool Open(std::unique_ptr<RunInfo> run, WinEvent* sink);

  // Creates the main browser with its script objects, then loads the blank page and the app's,
  // or shows the failure panel when the user is offline.
  bool ShowWebApp();
  int32_t ShowFrame(int show_command);
  // True, once, when the window was launched to load hidden.
  bool TakePreloadMark();
  RunInfo* GetRunInfo() const { return run_info_.get(); }

  // A second launch of the app: the window reads the new record and keeps its own.
  virtual int32_t Relaunch(RunInfo& run);
  virtual int32_t Activate();

  // Closes the frame, and with kCloseForExit tells the page first.
  intptr_t OnClose(uint32_t code) override;
  // Destroys the frame, the browsers and the record. Harmless to repeat.
  void Teardown();

  // The message filter for the browser factory's chain: F5, Escape, then the page's accelerators.
  static bool KeyFilter(const Message& message, void* window);

  // MessageObserverInterface.
  intptr_t OnAppMessage(const Message& message, bool& handled) override;
  HResult PreTranslateMessage(const Message& message) override;
  intptr_t OnFrameMessage(const Message& message, bool& handled) override;

  // IVLBrowserEventAgent.
  HResult OnStatusTextChange(BrowserId id, std::u16string_view text) override;
  HResult OnNavigateError(BrowserId id, HResult error, uint32_t reserved) override;
  HResult Reserved2(BrowserId id) override;
  HResult OnDocumentComplete(BrowserId id) override;
  HResult OnLoadingText(BrowserId id, uint32_t step, std::u16string_view text) override;
  HResult GetAppId(BrowserId id, uint32_t* app_id) override;
  HResult OnNewWindow(BrowserId id, std::u16string_view url, bool user_initiated) override;
  HResult ExecuteScript(BrowserId id, std::u16string_view script) override;
  HResult OnScrollDone(BrowserId id) override;
  HResult OnCommandStateChange(BrowserId id, bool enabled, int forward, int back) override;

  // ModuleHost.
  IPerformAgent& GetPerformAgent() override;
  void LogMemoryUse() override;
  void RunAuthorizeWindow(std::u16string_view url) override;

  VLWebAppWinIMP& frame() { return *frame_; }
  WindowHandle frame_window() const { return frame_window_; }
  IVLBrowser* current_browser() const { return current_browser_; }
  BrowserService* current_registry() const { return current_registry_; }

 protected:
  // Keeps the record, creates the frame over `owner` with its start picture and adds the key
  // filter. False, with the record kept all the same, when the frame cannot be created.
  bool CreateFrame(std::unique_ptr<RunInfo> run, WinEvent* sink, WindowHandle owner);

  // Appends a client token of the current browser to a start URL. 0 without a registry.
  virtual int32_t AppendClientToken(std::u16string& url);
  // The start page, built from the record. A class may also update the record's run URL.
  virtual std::u16string GetStartUrl(RunInfo& run);
  // Navigates the main browser to the start page again; other tabs reload.
  virtual void Reload();
  virtual void OnAfterShow() {}
  virtual void OnBrowserCreated(IVLBrowser& /*browser*/) {}
  virtual void BeforeNavigateMain(RunInfo& /*run*/) {}

  // Loads the run URL, with a client token, into the current browser.
  bool NavigateMain();
  // Opens the URL in a new tab.
  bool NavigateInNewBrowser(std::u16string_view url, bool attach_events, bool with_registry);
  // A start page of the window's own in a further tab, with a client token of that tab's registry
  // appended, so that the page can get the window's key as the first tab's does.
  bool NavigateInNewTokenTab(std::u16string url);
  void StampStartTime();
  // Sets up the frame of a small fixed dialog with a page of the given size and no maximise or
  // minimise button, as the rating, payment and authorization windows have.
  void SetupDialogFrame(RunInfo& run, int page_width, int page_height, std::u16string_view title);
  // Shows the frame over the owner and returns when it has closed, or the owner has gone.
  void RunModal(WindowHandle owner);
  // The blank page is loading, and the main page follows it by itself.
  bool IsBlankPageLoading() const { return blank_browser_id_ != kNoBrowserId; }

  // The address of the current page, as this window goes by it.
  std::u16string GetPageUrl(IVLBrowser& browser) const;
  PageUrl page_url_kind() const { return page_url_; }

 private:
  // A browser in the frame, or null when the engine gives none.
  std::unique_ptr<IVLBrowser> MakeBrowser();
  void CreateRegistry(BrowserId id, bool attach_events, bool with_registry);
  bool OpenTab(std::u16string url, bool attach_events, bool with_registry, bool with_token);
  bool StartBlankHelper();
  // The blank page has loaded, or failed to: the app's page follows.
  void FinishBlankPage();
  void OnLoadingComplete(BrowserId id);
  void OnTimer(uintptr_t timer_id);
  void WakePageProbe();
  void NotifyClosed();
  bool TranslateKeys(const Message& message);
  bool HandleF5(const Message& message);
  bool HandleEscape(const Message& message);

  // Tabs.
  void SelectBrowser(BrowserId id);
  HResult CloseBrowser(BrowserId id, BrowserId next_id);
  HResult DestroyBrowserById(BrowserId id);
  void RefreshBrowser(BrowserId id);
  IVLBrowser* FindBrowser(BrowserId id) const;

  // The shell's events.
  void RegisterHostEvents();
  void SendNetConnect();
  void SendNetDisconnect();
  void SendLoginSuccess();
  void BroadcastVelmoId(const std::u16string& velmo_id);
  void SendPushParam(std::u16string_view push_param);

  // What the frame asks for.
  void ShowRatingWindow();
  void ShowReportWindow();
  void OpenPayWindow(const std::u16string* url);
  void ShareFromTitleBar();

  std::unique_ptr<RunInfo> run_info_;
  IVLBrowser* current_browser_ = nullptr;
  std::unique_ptr<VLWebAppWinIMP> frame_;
  WinEvent* closed_sink_ = nullptr;
  BrowserService* current_registry_ = nullptr;
  WindowHandle frame_window_ = WindowHandle::kNone;
  BrowserId blank_browser_id_ = kNoBrowserId;
  // The page-ready probe runs from NavigateMain to OnScrollDone. While the browser watches its
  // page for it, the timer sleeps and the browser posts the next tick.
  bool page_probe_running_ = false;
  bool page_probe_asleep_ = false;
  std::shared_ptr<PayWnd> pay_window_;
  const PageUrl page_url_;
  std::unique_ptr<BrowserTable> browser_table_;
  bool filter_added_ = false;
  bool torn_down_ = false;
};

}  // namespace velmo
