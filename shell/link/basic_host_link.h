#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/inc/host_link.h"
#include "shell/link/packets.h"

namespace velmo::shell {

enum class CallMode { kPost, kSync, kAsync, kAsyncWithAck };

struct HostCall {
  std::u16string api;
  uint32_t class_id = 0;
  CallMode mode = CallMode::kPost;
  uint32_t request_id = kNoRequestId;
  PacketBuffer elements;
};

// The mechanics of a host link: packets, request ids, tables and hooks. A shell adds the answers.
class BasicHostLink : public HostLink {
 public:
  virtual ~BasicHostLink() = default;

  CallPacket* CreateCallPacket(uint32_t class_id, const char16_t* api_name) override;
  void AddMessageHook(MessageHook hook, void* context) override;
  void RemoveMessageHook(MessageHook hook, void* context) override;
  EventTable& GetEventTable() override { return events_; }
  ResultTable& GetResultTable1() override { return results1_; }
  ResultTable& GetResultTable2() override { return results2_; }

  // True when a hook has handled the message.
  bool OfferToHooks(const platform::Message& message);

 protected:
  // The immediate reply, which is ignored for a call that waits for none. Nothing fails the call.
  virtual std::optional<PacketBuffer> Answer(HostCall& call) = 0;

 private:
  class Packet;

  uint32_t next_request_id_ = 1;
  std::vector<std::pair<MessageHook, void*>> hooks_;
  EventTable events_;
  ResultTable results1_;
  ResultTable results2_;
};

}  // namespace velmo::shell
