#include "platform/page/accessibility_bus.h"

#include <gtest/gtest.h>

namespace velmo::test {
namespace {

using platform::ShouldHideAccessibilityBus;

TEST(AccessibilityBus, IsHiddenFromTheEngineOnlyWhereTheDesktopHasNoMessageBus) {
  struct Case {
    const char* bus_address;
    bool runtime_socket, user_set, hidden;
  };
  const Case cases[] = {
      {"unix:path=/run/user/1000/bus", false, false, false},  // A desktop's message bus.
      {nullptr, true, false, false},                          // Found in the runtime folder.
      {"", true, false, false},                               // Empty, as good as unset.
      {nullptr, false, false, true},                          // No bus anywhere.
      {"disabled:", true, false, true},                       // One that nothing can reach.
      {nullptr, false, true, false},                          // The user's own choice stands.
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShouldHideAccessibilityBus(c.bus_address, c.runtime_socket, c.user_set), c.hidden)
        << (c.bus_address ? c.bus_address : "unset") << " socket " << c.runtime_socket << " user "
        << c.user_set;
  }
}

}  // namespace
}  // namespace velmo::test
