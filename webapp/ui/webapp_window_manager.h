#pragma once

// The process-wide map from frame windows to their frames, through which the export
// GetWindowElementByID, and the bottom bar, reach a frame's registered controls.

#include <map>

#include "webapp/common/singlton.h"
#include "webapp/ui/ctrl_base.h"

namespace velmo {

class CVLStandardWin;

class WebappWindowManager : public Singlton<WebappWindowManager> {
 public:
  // False for no window or no frame.
  bool Register(WindowHandle window, CVLStandardWin* frame);
  // False when the window was not registered.
  bool Unregister(WindowHandle window);
  bool IsRegistered(WindowHandle window) const { return frames_.contains(window); }

  // False for a null out pointer or an unknown window; the out value is left alone when the frame
  // has no control of that id.
  bool GetElement(WindowHandle window, uint32_t element_id, VLCtrlBase** element) const;
  bool SetElement(WindowHandle window, uint32_t element_id, VLCtrlBase* element);

  void Uninit() override { frames_.clear(); }

 private:
  friend class Singlton<WebappWindowManager>;
  WebappWindowManager() = default;

  std::map<WindowHandle, CVLStandardWin*> frames_;
};

}  // namespace velmo
