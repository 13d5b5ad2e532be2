#pragma once

// One tab of the frame. Private to the frame's files.

#include <memory>
#include <string>

#include "webapp/ui/loading_ctrl.h"
#include "webapp/ui/webapp_win_imp.h"

namespace velmo {

struct VLWebAppWinIMP::FrameTabRecord {
  TabId id = kNoTab;
  WindowHandle page = WindowHandle::kNone;
  // The tabs form a chain in the order they were added.
  TabId previous = kNoTab;
  TabId next = kNoTab;
  std::u16string title;
  bool start_picture_shown = false;
  bool fail_page_shown = false;
  std::unique_ptr<LoadingCtrl> bar_loading;
  std::unique_ptr<LoadingCtrl> page_loading;
  int forward_state = kStateDisabled;
  int backward_state = kStateDisabled;
  // The refresh button shows its stop face while this is set.
  bool page_is_loading = true;
};

}  // namespace velmo
