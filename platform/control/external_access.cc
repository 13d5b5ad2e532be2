#include "platform/control/external_access.h"

#include <atomic>

#include "platform/page/web_context.h"

namespace velmo::platform {
namespace {

void IgnoreAccess(const CallingDocument&) {}

std::atomic<ExternalAccessFunction> access_slot{&IgnoreAccess};

}  // namespace

ExternalAccessFunction ReplaceExternalAccessFunction(ExternalAccessFunction function) {
  return access_slot.exchange(function ? function : &IgnoreAccess);
}

void OnExternalAccess(const CallingDocument& caller) { access_slot.load()(caller); }

void ConnectExternalAccess() {
  static const bool connected = [] {
    SetExternalAccessHook(&OnExternalAccess);
    return true;
  }();
  (void)connected;
}

}  // namespace velmo::platform
