#include "webapp/browser/doc_host_ui_handler.h"

namespace velmo {

void DocHostUIHandler::SetExternal(Dispatch* external) {
  if (!external) {
    external_ = nullptr;
  } else if (!external_) {
    external_ = external;
  }
}

HResult DocHostUIHandler::ShowContextMenu(uint32_t, Point) { return kOk; }

HResult DocHostUIHandler::GetHostInfo(uint32_t* flags) {
  if (!flags) return kNullPointer;
  *flags = extra_flags_ | kBaseFlags;
  return kOk;
}

HResult DocHostUIHandler::GetExternal(RefPtr<Dispatch>* external) {
  if (!external || !external_) return kInvalidArgument;
  return external_->QueryInterface(platform::InterfaceId::kDispatch, external);
}

}  // namespace velmo
