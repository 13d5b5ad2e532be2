/*
 * Looks up a frame by its window handle and passes control requests on to it, through plain
 * pointers that the map does not own, so a frame must be unregistered before it is destroyed.
 */
#include "webapp/ui/webapp_window_manager.h"

#include "platform/window/window.h"
#include "webapp/ui/standard_win.h"

namespace velmo {

bool WebappWindowManager::Register(WindowHandle window, CVLStandardWin* frame) {
  if (!platform::IsWindow(window) || !frame) return false;
  // Registering the same window a second time replaces the frame held for it.
  frames_[window] = frame;
  return true;
}

bool WebappWindowManager::Unregister(WindowHandle window) { return frames_.erase(window) > 0; }

bool WebappWindowManager::GetElement(WindowHandle window, uint32_t element_id,
                                     VLCtrlBase** element) const {
  if (!element) return false;
  const auto found = frames_.find(window);
  if (found == frames_.end() || !found->second) return false;
  return found->second->GetControl(element_id, element);
}

bool WebappWindowManager::SetElement(WindowHandle window, uint32_t element_id, VLCtrlBase* element) {
  if (!element) return false;
  const auto found = frames_.find(window);
  if (found == frames_.end() || !found->second) return false;
  return found->second->SetControl(element_id, element);
}

}  // namespace velmo
