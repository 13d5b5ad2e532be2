/*
 * Checks the process-wide event registry, which calls listeners by event name. Each listener
 * appends its id to the global list `fired`, so the list shows who ran and in which order. Both
 * the registry and the list outlive a single test, and the tests that compare the list clear it
 * first.
 */
#include "webapp/browser/event_controllor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velmo {
namespace {

std::vector<int> fired;

class Listener final : public IEventCallback {
 public:
  explicit Listener(int id, std::function<void()> also = {}) : id_(id), also_(std::move(also)) {}
  bool OnEvent() override {
    fired.push_back(id_);
    if (also_) also_();
    return true;
  }

 private:
  int id_;
  std::function<void()> also_;
};

TEST(EventControllor, CallsEachListenerOnceInTheOrderOfRegistration) {
  fired.clear();
  EventControllor& events = EventControllor::Instance();
  Listener first(1), second(2);
  EXPECT_TRUE(events.RegisterCallback(u"RemoveLoading", &second));
  EXPECT_TRUE(events.RegisterCallback(u"RemoveLoading", &first));
  // A repeated registration succeeds but adds no second entry and keeps the first position:
  // second, first, second fires as 2, 1.
  EXPECT_TRUE(events.RegisterCallback(u"RemoveLoading", &second));
  events.FireEvent(u"RemoveLoading");
  events.FireEvent(u"Other");
  EXPECT_EQ(fired, (std::vector<int>{2, 1}));
}

TEST(EventControllor, TellsWhatItCouldNotUnregister) {
  EventControllor& events = EventControllor::Instance();
  Listener listener(1), stranger(2);
  events.RegisterCallback(u"RemoveLoading", &listener);
  // A null listener fails, whereas an event name that nobody registered counts as success. Under a
  // known name, a listener that is not registered fails, and so does a second removal.
  EXPECT_FALSE(events.UnregisterCallback(u"RemoveLoading", nullptr));
  EXPECT_TRUE(events.UnregisterCallback(u"Unknown", &listener));
  EXPECT_FALSE(events.UnregisterCallback(u"RemoveLoading", &stranger));
  EXPECT_TRUE(events.UnregisterCallback(u"RemoveLoading", &listener));
  EXPECT_FALSE(events.UnregisterCallback(u"RemoveLoading", &listener));
}

TEST(EventControllor, AListenerMayUnregisterAnotherWhileTheEventRuns) {
  fired.clear();
  EventControllor& events = EventControllor::Instance();
  Listener later(2);
  // The removal runs inside FireEvent, before the turn of `later` has come, so 2 must not appear
  // in the list.
  Listener first(1, [&] { events.UnregisterCallback(u"RemoveLoading", &later); });
  events.RegisterCallback(u"RemoveLoading", &first);
  events.RegisterCallback(u"RemoveLoading", &later);
  events.FireEvent(u"RemoveLoading");
  EXPECT_EQ(fired, std::vector<int>{1});
}

}  // namespace
}  // namespace velmo
