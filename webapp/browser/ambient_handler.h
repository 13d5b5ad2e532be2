#pragma once

#include "platform/automation/member_dispatch.h"
#include "platform/control/control_types.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

// The ambient properties that a control host gives its control: images, videos and background
// sounds are downloaded. A member of its owner.
class AmbientHandler final : public platform::MemberDispatch {
 public:
  static constexpr int32_t kDownloadFlags = platform::kDownloadImages | platform::kDownloadVideos |
                                            platform::kDownloadBackgroundSounds;

  // Only kAmbientDownloadControl is known.
  HResult Invoke(DispId id, platform::InvokeKind kind, Arguments arguments,
                 Variant* result) override;
};

}  // namespace velmo
