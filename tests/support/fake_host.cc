/*
 * Plays the shell for the runtime under test. Calls arrive in Answer, which records them and looks
 * up the reply that the test has set, while SendEvent and SendResult push packets the other way.
 * While the object lives, the loop hook also offers it each message before dispatch.
 */
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tests/support/wait.h"
#include "webapp/host_connection.h"
#include "webapp/host_events.h"

namespace velmo::test {

FakeHost::FakeHost() {
  ConnectToHost(*this, kClassId);
  SetLoopHook([this](const platform::Message& message) { return OfferToHooks(message); });
}

FakeHost::~FakeHost() {
  // The hook captures this object, so it has to go first.
  SetLoopHook(nullptr);
  DisconnectFromHost();
}

void FakeHost::SendEvent(const std::u16string& name, const PacketBuffer& elements) {
  shell::ShellResultPacket packet(name, elements);
  RouteResultPacket(packet);
}

void FakeHost::SendResult(const std::u16string& api, const PacketBuffer& elements) {
  const std::vector<HostCall> matching = GetCalls(api);
  // On failure this returns from the method, so back() is never called on an empty list.
  ASSERT_FALSE(matching.empty());
  shell::ShellResultPacket packet(api == u"RunApp" ? PacketType::kResult1 : PacketType::kResult2,
                                  matching.back().request_id, elements);
  RouteResultPacket(packet);
}

std::vector<HostCall> FakeHost::GetCalls(const std::u16string& api) const {
  std::vector<HostCall> matching;
  std::ranges::copy_if(calls, std::back_inserter(matching),
                       [&](const HostCall& call) { return call.api == api; });
  return matching;
}

std::vector<std::u16string> FakeHost::GetReportCodes() const {
  std::vector<std::u16string> codes;
  for (HostCall& call : GetCalls(u"ButtonReport")) {
    codes.push_back(PacketReader(call.elements).PopString());
  }
  return codes;
}

std::optional<PacketBuffer> FakeHost::Answer(HostCall& call) {
  calls.push_back(call);
  const auto reply = replies_.find(call.api);
  // No entry means success with an empty packet; an entry holding nullopt is a refusal.
  return reply == replies_.end() ? PacketBuffer() : reply->second;
}

std::string ToHex(PacketBuffer packet) {
  std::string hex;
  for (const auto payload : packet.GetElements()) hex += shell::ToHex(payload) + ' ';
  // Cuts the trailing space. For an empty text, size() - 1 wraps to the largest value and substr
  // still gives an empty text.
  return hex.substr(0, hex.size() - 1);
}

}  // namespace velmo::test
