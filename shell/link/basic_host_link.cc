/*
 * Carries a call from the runtime to the shell's Answer and brings the reply back.
 * CreateCallPacket hands out a packet, the caller fills its buffer, and one of the send methods
 * passes the collected HostCall on. Window messages take a separate path through the registered
 * hooks.
 */
#include "shell/link/basic_host_link.h"

#include <algorithm>

namespace velmo::shell {

class BasicHostLink::Packet final : public CallPacket {
 public:
  Packet(BasicHostLink& link, HostCall call) : link_(link), call_(std::move(call)) {}

  uint32_t GetSize() override { return call_.elements.GetSize(); }
  std::byte* GetBuffer() override { return call_.elements.GetBuffer(); }
  bool Reserve(uint32_t total_bytes) override { return call_.elements.Reserve(total_bytes); }

  ResultPacket* SendSync(uint32_t /*timeout_ms*/) override { return Ask(CallMode::kSync); }
  ResultPacket* SendWithAck() override { return Ask(CallMode::kAsyncWithAck); }
  uint32_t Send() override { return link_.Answer(call_) ? call_.request_id : kNoRequestId; }
  // Has to come before Send, which passes the mode on as it stands; a packet without this call
  // goes out as kPost.
  void SetNeedResult(bool needed) override {
    call_.mode = needed ? CallMode::kAsync : CallMode::kPost;
  }
  void Release() override { delete this; }

 private:
  ResultPacket* Ask(CallMode mode) {
    call_.mode = mode;
    std::optional<PacketBuffer> reply = link_.Answer(call_);
    if (!reply) return nullptr;
    // The caller owns this reply and frees it through Release, apart from the call packet.
    return new ShellResultPacket(PacketType::kResult2, call_.request_id, std::move(*reply));
  }

  BasicHostLink& link_;
  HostCall call_;
};

CallPacket* BasicHostLink::CreateCallPacket(uint32_t class_id, const char16_t* api_name) {
  // Each packet uses up an id, sent or not: the first gets 1, the next 2.
  return new Packet(*this,
                    {.api = api_name, .class_id = class_id, .request_id = next_request_id_++});
}

void BasicHostLink::AddMessageHook(MessageHook hook, void* context) {
  hooks_.emplace_back(hook, context);
}

void BasicHostLink::RemoveMessageHook(MessageHook hook, void* context) {
  std::erase(hooks_, std::pair(hook, context));
}

bool BasicHostLink::OfferToHooks(const platform::Message& message) {
  // A hook may remove itself.
  const auto hooks = hooks_;
  // Hooks are asked in the order they were added, and the first that returns true keeps the
  // message from the rest.
  return std::ranges::any_of(hooks,
                             [&](const auto& hook) { return hook.first(message, hook.second); });
}

}  // namespace velmo::shell
