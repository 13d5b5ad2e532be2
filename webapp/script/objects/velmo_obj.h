#pragma once

#include <memory>

#include "webapp/interfaces/velmo_module.h"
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

  // Adding and removing a subscription read the same argument, as do the two kinds of listener.
  HResult ChangeSubscription(Arguments arguments, Variant* result,
                             bool (IVelmoModule::*change)(OptionalText));
  HResult SetListener(Arguments arguments, Variant* result,
                      bool (IVelmoModule::*set)(std::shared_ptr<IJsonCallback>));
};

}  // namespace velmo
