#include "webapp/script/objects/web_external.h"

#include "webapp/script/objects/velmo_obj.h"

namespace velmo {

bool WebExternal::Init() {
  AddChild(u"velmo", platform::MakeRef<VelmoObj>());
  return true;
}

void WebExternal::Reset() {
  SetContext(nullptr);
  DispatchBase::Reset();
}

}  // namespace velmo
