#pragma once

#include <vector>

#include "platform/window/window.h"
#include "webapp/interfaces/message_observer.h"

namespace velmo::test {

// An app window as the frame sees it: remembers what it was told.
class RecordingObserver : public MessageObserverInterface {
 public:
  intptr_t OnAppMessage(const Message& message, bool& handled) override;
  intptr_t OnClose(uint32_t) override { return 0; }
  HResult PreTranslateMessage(const Message&) override { return kOkFalse; }
  intptr_t OnFrameMessage(const Message& message, bool& handled) override;

  // The ids told to OnAppMessage, with the report codes.
  std::vector<MessageId> app_messages;
  std::vector<std::u16string> report_codes;
  std::vector<Message> frame_messages;
  bool first_query = false;
};

}  // namespace velmo::test
