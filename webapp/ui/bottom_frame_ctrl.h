#pragma once

// The bar along the bottom of an app's frame, with its share, rate and feedback buttons. Clicks
// become requests to the app window; feedback opens a drop-down with "举报" and "建议"; and a share
// tip appears above the share button a few times, counted in the All-Users "webapp.dat".

#include <memory>

#include "webapp/interfaces/message_observer.h"
#include "webapp/ui/ctrl_base.h"
#include "webapp/ui/tip_win.h"
#include "webapp/ui/web_app_menu.h"

namespace velmo {

enum : uint32_t {
  kIdBottomBar = 1035,
  kIdShare = 1006,
  kIdRate = 1010,
  kIdBottomFeedback = 1005,
  kIdFeedbackMenu = 1009,
  kIdReportItem = 1017,
  kIdSuggestItem = 1033,
  kIdShareTip = 1020,
};

class VLBottomFrameCtrl : public VLCtrlBase {
 public:
  static constexpr int kHeight = 20;
  static constexpr uint32_t kMaxTipShowings = 3;
  static constexpr uint32_t kNeverShowTip = 0xFFFFFFFF;

  VLBottomFrameCtrl(uint32_t id, WindowHandle parent);
  // Ends a tip that is still up as if the bar had gone, which counts as one showing.
  ~VLBottomFrameCtrl() override;

  // Makes the three buttons and registers them with the frame's elements.
  void Init() override;
  void Draw(DeviceContext dc, CCanvas* canvas) override;
  bool OnStateChanged(int, int) override { return true; }
  bool ProcessWindowMessage(const Message& message, intptr_t& result) override;

  void SetOwner(MessageObserverInterface* owner);
  bool Layout();
  // The left edge of the leftmost button shown, or the bar's right edge when none is: what the
  // frame draws in the bar keeps left of it.
  int buttons_left() const;
  void ShowShareTip();

  VirtualButton* share_button() const { return share_.get(); }
  VirtualButton* rate_button() const { return rate_.get(); }
  VirtualButton* feedback_button() const { return feedback_.get(); }
  TipWin* share_tip() const { return tip_.get(); }
  VLWebAppMenu* feedback_menu() const { return menu_.get(); }

 private:
  std::unique_ptr<VirtualButton> MakeButton(uint32_t id, std::u16string_view icon,
                                            std::u16string_view text, std::u16string_view tooltip,
                                            int icon_x_offset);
  void OnCommand(uint32_t id);
  void ShowFeedbackMenu();
  Rect GetShareTipRect() const;
  void MoveShareTip();
  void OnTipMessage(uintptr_t tip_id, intptr_t reason);
  void OnShareTipClosed(intptr_t reason);
  intptr_t Tell(MessageId id, uintptr_t wparam = 0, std::any payload = {});

  std::unique_ptr<VirtualButton> share_;
  std::unique_ptr<TipWin> tip_;
  std::unique_ptr<VirtualButton> rate_;
  std::unique_ptr<VLWebAppMenu> menu_;
  std::unique_ptr<VirtualButton> feedback_;
  int running_right_ = 0;
  MessageObserverInterface* owner_ = nullptr;
};

}  // namespace velmo
