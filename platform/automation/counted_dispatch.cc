#include "platform/automation/counted_dispatch.h"

namespace velmo::platform {

HResult CountedDispatch::QueryInterface(InterfaceId id, RefPtr<Dispatch>* out) {
  return QueryPlainInterface(this, id, out);
}

uint32_t CountedDispatch::Release() {
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

}  // namespace velmo::platform
