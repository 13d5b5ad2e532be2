/*
 * Records messages for tests to inspect, reports them as unhandled, and answers a first query
 * through the bool address in wparam.
 */
#include "tests/webapp/ui/ui_test_support.h"

#include <string_view>

#include "webapp/common/window_messages.h"

namespace velmo::test {

intptr_t RecordingObserver::OnAppMessage(const Message& message, bool& handled) {
  app_messages.push_back(message.id);
  if (message.id == kMsgReportCode) {
    // The view doesn't own its characters, so they are copied; a payload of another type throws
    // std::bad_any_cast.
    report_codes.emplace_back(std::any_cast<std::u16string_view>(message.payload));
  }
  if (message.id == kMsgFirstQuery) *reinterpret_cast<bool*>(message.wparam) = first_query;
  handled = false;
  return 0;
}

intptr_t RecordingObserver::OnFrameMessage(const Message& message, bool& handled) {
  Message copy = message;
  copy.payload.reset();
  frame_messages.push_back(copy);
  handled = false;
  return 0;
}

}  // namespace velmo::test
