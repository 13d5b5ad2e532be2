#pragma once

#include "platform/control/container.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

class WebCtrl;

// The runtime's answers to the control's questions about its user interface: no context menu, the
// host flags, and the page's external object. A member of its WebCtrl.
class DocHostUIHandler final : public platform::UiHandler {
 public:
  // Always asked for, whatever SetExtraFlags added.
  static constexpr uint32_t kBaseFlags = platform::kHostInfoNo3dBorder |
                                         platform::kHostInfoEnableFormsAutocomplete |
                                         platform::kHostInfoTheme;

  void SetOwner(WebCtrl* owner) { owner_ = owner; }
  void SetExtraFlags(uint32_t flags) { extra_flags_ |= flags; }
  // Null forgets the object. Otherwise the first object is kept, and a later one is not taken.
  void SetExternal(Dispatch* external);

  HResult ShowContextMenu(uint32_t menu_id, Point point) override;
  HResult GetHostInfo(uint32_t* flags) override;
  HResult GetExternal(RefPtr<Dispatch>* external) override;
  HResult GetDropTarget() override { return kNotImplemented; }

 private:
  WebCtrl* owner_ = nullptr;
  uint32_t extra_flags_ = 0;
  RefPtr<Dispatch> external_;
};

}  // namespace velmo
