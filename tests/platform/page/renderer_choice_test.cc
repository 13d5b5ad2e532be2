#include "platform/page/renderer_choice.h"

#include <gtest/gtest.h>

namespace velmo::test {
namespace {

using platform::ShouldSkipBufferRenderer;

TEST(PageRenderer, TheBufferRendererIsSkippedOnlyWhereItIsKnownToBeSafeAndUseless) {
  struct Case {
    unsigned major, minor;
    bool user_set, render_node, skipped;
  };
  const Case cases[] = {
      {2, 50, false, false, true},   // The engine of this platform, without a render node.
      {2, 44, false, false, true},   // An older one.
      {2, 52, false, false, false},  // Reported to crash with the switch.
      {3, 0, false, false, false},   // Unknown.
      {2, 50, true, false, false},   // The user's own choice stands.
      {2, 50, false, true, false},   // A render node makes the renderer worth its set-up.
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShouldSkipBufferRenderer(c.major, c.minor, c.user_set, c.render_node), c.skipped)
        << c.major << '.' << c.minor << " user " << c.user_set << " node " << c.render_node;
  }
}

}  // namespace
}  // namespace velmo::test
