#include "platform/automation/counted_dispatch.h"

namespace velmo::platform {

HResult CountedDispatch::QueryInterface(InterfaceId id, RefPtr<Dispatch>* out) {
  if (!out) return kNullPointer;
  if (id == InterfaceId::kDispatchEx) return kNoInterface;
  *out = RefPtr<Dispatch>(this);
  return kOk;
}

uint32_t CountedDispatch::Release() {
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

}  // namespace velmo::platform
