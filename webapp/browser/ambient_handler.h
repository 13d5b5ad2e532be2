#pragma once

#include "platform/control/control_types.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

// The ambient properties that a control host gives its control: images, videos and background
// sounds are downloaded. A member of its owner, so its reference count frees nothing.
class AmbientHandler final : public Dispatch {
 public:
  static constexpr int32_t kDownloadFlags = platform::kDownloadImages | platform::kDownloadVideos |
                                            platform::kDownloadBackgroundSounds;

  HResult QueryInterface(platform::InterfaceId id, RefPtr<Dispatch>* out) override;
  uint32_t AddRef() override { return ++count_; }
  uint32_t Release() override { return --count_; }
  HResult GetTypeInfo(platform::TypeInfo&) override { return kNotImplemented; }
  HResult GetIDsOfNames(std::span<const std::u16string_view>, std::span<DispId>) override {
    return kNotImplemented;
  }
  // Only kAmbientDownloadControl is known.
  HResult Invoke(DispId id, platform::InvokeKind kind, Arguments arguments,
                 Variant* result) override;

 private:
  uint32_t count_ = 0;
};

}  // namespace velmo
