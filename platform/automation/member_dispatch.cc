#include "platform/automation/member_dispatch.h"

namespace velmo::platform {

HResult MemberDispatch::QueryInterface(InterfaceId id, RefPtr<Dispatch>* out) {
  return QueryPlainInterface(this, id, out);
}

}  // namespace velmo::platform
