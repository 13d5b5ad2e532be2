#pragma once

// The skinned, tabbed frame that every app window embeds. Each tab shows one page window, which
// the app window creates and hands over with kMsgAddTab; until the page is ready a start picture
// with a loading animation covers it, and a connection-failure panel can stand in its place. The
// frame also has navigation buttons, a tab strip, a bottom bar with a safety tip, and a full-screen
// mode with a strip of its own at the top of the screen.
//
// The app window drives the frame with the messages of webapp/common/window_messages.h and hears
// from it through its MessageObserverInterface. The frame never owns the observer, the RunInfo or
// the page windows; it owns its controls.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sdk/inc/run_info.h"
#include "webapp/common/window_messages.h"
#include "webapp/interfaces/message_observer.h"
#include "webapp/ui/full_screen_title_win.h"
#include "webapp/ui/standard_win.h"

namespace velmo {

class FailCtrl;
class LoadingCtrl;
class VLAppMessageBox;
class VLBottomFrameCtrl;
class VLBrowserTabCtrl;

// Control ids of the frame, which GetWindowElementByID also knows them by.
enum : uint32_t {
  kIdFeedback = 1011,
  kIdForward = 1022,
  kIdBackward = 1024,
  kIdRefresh = 1025,
};

class VLWebAppWinIMP : public CVLStandardWin {
 public:
  using TabId = uint32_t;
  static constexpr TabId kNoTab = 0xFFFFFFFF;

  // The frame's own timers; the app window may use any other id through SetTimer.
  static constexpr uintptr_t kStartPictureTimer = 1001;
  static constexpr uintptr_t kPageLoadingTimer = 1003;
  static constexpr uintptr_t kBarLoadingTimer = 1004;
  static constexpr uint32_t kStartPictureTime = 15000;

  static constexpr int kTabStripHeight = 33;
  static constexpr int kBottomMargin = 2;

  VLWebAppWinIMP();
  ~VLWebAppWinIMP() override;

  // Set-up, before or after Create.
  bool SetMessageObserver(MessageObserverInterface* observer);
  void SetRunInfo(RunInfo* run_info);
  // While off, tabs other than 0 are refused.
  void EnableTabs(bool enable);
  // Beside a tab's loading animation when there is no bottom bar.
  void SetLoadingText(std::u16string_view text);
  void SetSafetyTipText(std::u16string_view text);
  // No feedback, bottom bar or navigation buttons; optionally no start picture.
  void SetSimpleFrame(bool no_start_picture);
  // For the frame's set-up, before it is created.
  void ShowFeedbackButton(bool show) { has_feedback_ = show; }
  void ShowBottomBar(bool show) { has_bottom_bar_ = show; }
  // A frame that works offline shows no failure panel for being offline.
  void SetWorksOffline(bool works_offline) { works_offline_ = works_offline; }
  bool works_offline() const { return works_offline_; }
  void SetPageSize(int width, int height);

  // Hidden until ShowAndActivate. kNone on failure.
  WindowHandle Create(WindowHandle owner);

  // Timers of the frame's window, which come back to the observer as kMsgTimer.
  bool SetTimer(uintptr_t timer_id, uint32_t period_ms);
  void KillTimer(uintptr_t timer_id);

  void ShowAndActivate();
  // Also makes the tab's record when there is none. An empty path is the default picture.
  int ShowStartPicture(TabId tab, std::u16string_view picture_path = {});
  void HideStartPicture(TabId tab);
  bool ShowFailPage(TabId tab, bool on);
  bool SetTabLoadingText(TabId tab, std::u16string_view text);
  bool GetFullScreenTitleWindow(WindowHandle* window) const;

  void Close();
  void RequestFullScreen();
  void Flash();
  void Minimize();
  void BringToFront();

  // What the frame shows.
  TabId active_tab() const { return active_tab_; }
  size_t tab_count() const { return tabs_.size(); }
  bool HasTab(TabId tab) const { return tabs_.contains(tab); }
  bool IsStartPictureShown(TabId tab) const;
  bool IsFailPageShown(TabId tab) const;
  const Rect& page_rect() const { return page_rect_; }
  const Rect& bottom_bar_rect() const { return bottom_bar_rect_; }
  // Where the safety tip was drawn last.
  const Rect& safety_tip_rect() const { return safety_tip_rect_; }
  bool online() const { return online_; }
  VLBrowserTabCtrl* tab_strip() const { return tab_strip_.get(); }
  VLBottomFrameCtrl* bottom_bar() const { return bottom_bar_.get(); }
  FailCtrl* fail_panel() const { return fail_panel_.get(); }
  VirtualButton* refresh_button() const { return refresh_.get(); }
  VirtualButton* forward_button() const { return forward_.get(); }
  VirtualButton* backward_button() const { return backward_.get(); }
  VLAppMessageBox* confirm_box() const { return confirm_box_.get(); }
  LoadingCtrl* page_loading(TabId tab) const;
  const FullScreenTitileWin& full_screen_title() const { return title_strip_; }

  std::optional<intptr_t> ProcessWindowMessage(const Message& message) override;
  void OnFinalMessage() override;

 protected:
  void DrawClient(CCanvas* canvas, const Rect& paint_rect) override;
  bool PreTranslateMessage(const Message& message) override;

 private:
  struct FrameTabRecord;

  // Tabs, start picture, loading and failure panels.
  FrameTabRecord* FindTab(TabId tab) const;
  FrameTabRecord& FindOrAddTab(TabId tab);
  intptr_t AddTab(TabId tab, WindowHandle page);
  intptr_t ActivateTab(TabId previous, TabId next);
  intptr_t RemoveTab(TabId tab);
  TabId ChooseNextTab(TabId removed) const;
  void SwitchPage(FrameTabRecord& next, FrameTabRecord* previous);
  void AttachPageWindow(FrameTabRecord& record);
  bool ShowLoading(FrameTabRecord& record, bool own_picture);
  void RemoveLoading(FrameTabRecord& record);
  void PlaceBarLoading(LoadingCtrl& bar) const;
  void SetTabTitle(TabId tab, std::u16string title);
  void OnPageLoaded(TabId tab);
  // The refresh button shows its stop face while the active tab's page loads.
  void SetPageLoading(FrameTabRecord& record, bool loading);
  void SetNavigationState(TabId tab, bool forward, bool enabled);
  void ShowPageWindow(const FrameTabRecord& record, bool show) const;

  // Layout and painting.
  void CreateFrameControls();
  std::unique_ptr<VirtualButton> MakeNavigationButton(uint32_t id, std::u16string_view stem,
                                                      std::u16string_view tooltip);
  void Layout();
  void Relayout();
  Rect FailPanelRect() const;
  void DrawStartPictures(CCanvas* canvas);
  void DrawSafetyTip(CCanvas* canvas);
  void DrawBottomBar(CCanvas* canvas);
  void InvalidatePage() const;

  // Messages and commands.
  std::optional<intptr_t> HandleFrameMessage(const Message& message);
  std::optional<intptr_t> HandleScriptMessage(const Message& message);
  bool OnCommand(uint32_t id, intptr_t value);
  bool OnClose();
  void OnExitAnswer(bool ok, bool keep_asking);
  bool ConfirmExit();
  void ToggleRefresh();
  void Retry();
  intptr_t EnterFullScreen();
  intptr_t LeaveFullScreen();
  void ShowFullScreenTitle();
  uint32_t ReadNotifyClose() const;
  std::u16string SettingsPath() const;
  intptr_t TellApp(MessageId id, uintptr_t wparam = 0, intptr_t lparam = 0, std::any payload = {},
                   bool* handled = nullptr);
  intptr_t TellFrame(MessageId id, uintptr_t wparam = 0, intptr_t lparam = 0,
                     bool* handled = nullptr);
  void ReportCode(std::u16string_view code);

  std::map<TabId, std::unique_ptr<FrameTabRecord>> tabs_;
  MessageObserverInterface* observer_ = nullptr;
  RunInfo* run_info_ = nullptr;
  FullScreenTitileWin title_strip_;
  std::unique_ptr<FailCtrl> fail_panel_;
  CTexture start_picture_;
  std::u16string start_picture_path_;
  bool blinking_ = false;
  CTexture watermark_;
  CTexture cloudy_;
  CTexture separator_;
  std::u16string loading_text_;
  std::u16string safety_tip_text_;
  Rect bottom_bar_rect_;
  TabId active_tab_ = kNoTab;
  TabId tail_tab_ = kNoTab;
  Rect forward_rect_, backward_rect_, refresh_rect_;
  std::unique_ptr<VirtualButton> forward_;
  std::unique_ptr<VirtualButton> backward_;
  std::unique_ptr<VirtualButton> refresh_;
  std::unique_ptr<VirtualButton> feedback_;
  std::unique_ptr<VLBrowserTabCtrl> tab_strip_;
  std::shared_ptr<VLAppMessageBox> confirm_box_;
  std::unique_ptr<VLBottomFrameCtrl> bottom_bar_;
  Rect tab_strip_rect_, feedback_rect_, safety_tip_rect_;
  bool no_start_picture_ = false;
  bool has_feedback_ = false;
  bool has_bottom_bar_ = true;
  bool has_navigation_ = true;
  bool online_ = true;
  bool multiple_tabs_ = false;
  bool works_offline_ = false;
  Rect page_rect_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmo
