/*
 * Checks that timers fire as often as they should and that deferred deletion waits for nested
 * loops to end. The timer callbacks count into a map by their value, and the tests run the message
 * loop themselves.
 */
#include "platform/base/timers.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/base/delete_soon.h"
#include "tests/support/wait.h"

namespace velmo::platform {
namespace {

using Counts = std::map<uintptr_t, int>;

enum : uintptr_t { kOnce, kErased, kReplaced, kThreeTimes, kWitness };

void Count(uintptr_t value, void* context) {
  // The third call erases the interval from inside its own callback, so a fourth would show in the
  // count.
  if (++(*static_cast<Counts*>(context))[value] == 3 && value == kThreeTimes) {
    EraseTimerCallback(Count, value);
  }
}

TEST(Timers, FireOnceOrUntilErased) {
  Counts counts;
  SetTimeout(1, Count, &counts, kOnce);
  SetTimeout(1, Count, &counts, kErased);
  EraseTimerCallback(Count, kErased);
  SetInterval(1, Count, &counts, kReplaced);
  // The same function and value name the same timer, so this replaces the interval and the count
  // stays at 1.
  SetTimeout(1, Count, &counts, kReplaced);
  SetInterval(1, Count, &counts, kThreeTimes);
  SetInterval(2, Count, &counts, kWitness);

  // Ten ticks of the 2 ms witness give the 1 ms timers time to fire too often.
  ASSERT_TRUE(test::WaitUntil([&] { return counts[kWitness] >= 10; }));
  EraseTimerCallback(Count, kWitness);
  counts.erase(kWitness);
  EXPECT_EQ(counts, (Counts{{kOnce, 1}, {kReplaced, 1}, {kThreeTimes, 3}}));
}

TEST(DeleteSoon, WaitsForTheOutermostLoop) {
  auto object = std::make_shared<int>();
  const std::weak_ptr<int> watch = object;
  {
    const NestedLoop modal;
    DeleteSoon(std::move(object));
    // The messages are run while the nested loop is still marked, and the object must survive
    // them.
    test::DispatchQueuedMessages();
    EXPECT_FALSE(watch.expired());
  }
  test::DispatchQueuedMessages();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace velmo::platform
