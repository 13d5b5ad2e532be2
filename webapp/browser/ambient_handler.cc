#include "webapp/browser/ambient_handler.h"

namespace velmo {

HResult AmbientHandler::QueryInterface(platform::InterfaceId id, RefPtr<Dispatch>* out) {
  if (!out) return kNullPointer;
  if (id == platform::InterfaceId::kDispatchEx) return kNotImplemented;
  *out = this;
  return kOk;
}

HResult AmbientHandler::Invoke(DispId id, platform::InvokeKind, Arguments, Variant* result) {
  if (id != platform::kAmbientDownloadControl) return platform::kMemberNotFound;
  if (result) *result = kDownloadFlags;
  return kOk;
}

}  // namespace velmo
