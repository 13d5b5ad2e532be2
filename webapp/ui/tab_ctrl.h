#pragma once

// The tab strip: VLTabCtrl keeps the tabs by id, places them left to right and shrinks them when
// they do not fit; VLBrowserTabCtrl is the frame's strip, with close buttons on the selected tab and
// the tab under the mouse. The strip talks to its window by posted messages that carry tab ids.

#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "webapp/ui/ctrl_base.h"
#include "webapp/ui/loading_ctrl.h"

namespace velmo {

enum : uint32_t {
  kIdTabStrip = 1021,
  kIdTabCloseButton = 1026,
  kIdTabCloseCommand = 1023,
};

// One tab: its title, separator, close button and loading animation.
class TabButton : public VitualWindow {
 public:
  static constexpr Size kSize{176, 30};
  static constexpr int kCloseButtonSize = 16;

  TabButton(uint32_t tab_id, WindowHandle parent, WindowHandle notify = WindowHandle::kNone);

  void Draw(DeviceContext dc, CCanvas* canvas) override;
  bool OnStateChanged(int new_state, int old_state) override;
  bool ProcessWindowMessage(const Message& message, intptr_t& result) override;
  void OnMouseLeave() override;

  // The tab id is the animation's timer id.
  void SetLoading(uintptr_t timer_id, bool on);
  bool loading() const { return loading_.running(); }
  void ShowCloseButton(bool show) { close_button_.SetHidden(!show); }
  bool close_button_shown() const { return !close_button_.hidden(); }
  bool IsCloseButtonPressed() const { return close_button_.state() == kStatePressed; }
  bool SetSeparatorImage(std::u16string_view path);
  VirtualButton& close_button() { return close_button_; }
  const Rect& close_rect() const { return close_rect_; }

 private:
  bool OnLButtonDownInTab(Point point);

  CTexture separator_;
  WindowHandle notify_;
  VirtualButton close_button_;
  Rect close_rect_;
  LoadingCtrl loading_;
};

class VLTabCtrl : public VLCtrlBase {
 public:
  using VLCtrlBase::VLCtrlBase;

  void Draw(DeviceContext dc, CCanvas* canvas) override;
  bool OnStateChanged(int, int) override { return false; }
  bool ProcessWindowMessage(const Message& message, intptr_t& result) override;

  void AddTab(uint32_t tab_id, std::u16string_view title);
  void RemoveTab(uint32_t tab_id);
  bool FindTab(uint32_t tab_id, TabButton** tab) const;
  // Puts the tab in its pressed state, which selects it once the strip hears of the press.
  bool SelectTab(uint32_t tab_id);
  bool GetSelectedTab(TabButton** tab) const;
  TabButton* HitTestTab(Point point) const;
  size_t tab_count() const { return tabs_.size(); }

  void Layout();

 protected:
  const std::map<uint32_t, std::unique_ptr<TabButton>>& tabs() const { return tabs_; }
  const Rect& last_placed() const { return last_placed_; }
  virtual void ForgetTab(uint32_t) {}

 private:
  bool IsOverflowing() const;
  void PlaceTabs();
  void InsertTab(std::unique_ptr<TabButton> tab);
  void OnTabButtonPressed(uintptr_t wparam, uint32_t tab_id);

  std::map<uint32_t, std::unique_ptr<TabButton>> tabs_;
  Rect last_placed_;
  std::optional<uint32_t> selected_;
};

class VLBrowserTabCtrl : public VLTabCtrl {
 public:
  using VLTabCtrl::VLTabCtrl;

  void Draw(DeviceContext dc, CCanvas* canvas) override;
  bool ProcessWindowMessage(const Message& message, intptr_t& result) override;

  void SetTabLoading(uint32_t tab_id, bool on);
  bool IsTabCloseButtonPressed(const TabButton* tab) const;
  std::optional<uint32_t> hovered_tab() const { return hovered_; }

 protected:
  void ForgetTab(uint32_t tab_id) override;

 private:
  void OnMouseMoveOverTabs(Point point);
  void OnMouseLeaveTabs();
  void OnCloseButton(uint32_t id);
  void OnTabPressed(uint32_t tab_id);
  void SetCloseButtonShown(std::optional<uint32_t> tab_id, bool show);

  std::optional<uint32_t> hovered_;
  std::optional<uint32_t> reported_selected_;
  CTexture bottom_line_;
  bool bottom_line_tried_ = false;
};

}  // namespace velmo
