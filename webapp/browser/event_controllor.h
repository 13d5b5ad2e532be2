#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "webapp/common/singlton.h"

namespace velmo {

// The name of the event that the frame fires when it takes a tab's start picture away.
inline constexpr std::u16string_view kRemoveLoadingEvent = u"RemoveLoading";

// A listener of a named event.
class IEventCallback {
 public:
  virtual bool OnEvent() = 0;

 protected:
  ~IEventCallback() = default;
};

// A small bus of named events. It does not own its listeners, which unregister before they go.
class EventControllor : public Singlton<EventControllor> {
 public:
  // A listener is kept once under a name, however often it registers.
  bool RegisterCallback(std::u16string_view event_name, IEventCallback* callback);
  // False for a null listener, or one that the name does not hold.
  bool UnregisterCallback(std::u16string_view event_name, IEventCallback* callback);
  // In the order of registration. A listener may unregister itself or others meanwhile.
  void FireEvent(std::u16string_view event_name);

  void Uninit() override { callbacks_.clear(); }

 private:
  friend class Singlton<EventControllor>;
  EventControllor() = default;

  std::map<std::u16string, std::vector<IEventCallback*>, std::less<>> callbacks_;
};

}  // namespace velmo
