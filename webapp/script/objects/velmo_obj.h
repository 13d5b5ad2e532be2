#pragma once

#include "webapp/script/dispatch_base.h"

namespace velmo {

// window.external.velmo: the objects window, system, app, perform and, for the app store and the
// personal centre, appmanager; and the methods by which a page subscribes to events, sets its
// callbacks and exchanges messages with the other origins that its browser shows.
class VelmoObj final : public DispatchBase {
 public:
  bool Init() override;

 private:
  HResult SetEvent(Arguments arguments, Variant* result);
  HResult AddEvent(Arguments arguments, Variant* result);
  HResult RemoveEvent(Arguments arguments, Variant* result);
  HResult PostMessage(Arguments arguments, Variant* result);
  HResult OnMessage(Arguments arguments, Variant* result);
  HResult OnClientEvent(Arguments arguments, Variant* result);
  HResult UnloadPage(Arguments arguments, Variant* result);
};

}  // namespace velmo
