#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/link/basic_host_link.h"

namespace velmo::test {

using shell::CallMode;
using shell::HostCall;
using shell::PacketBuffer;

// A shell that records the runtime's calls and answers as it is told. The runtime is connected to
// it while it lives.
class FakeHost : public shell::BasicHostLink {
 public:
  static constexpr uint32_t kClassId = 77;

  FakeHost();
  ~FakeHost() override;

  // Until told otherwise, a call succeeds with an empty reply.
  template <typename... Elements>
  void SetReply(const std::u16string& api, const Elements&... elements) {
    replies_[api] = PacketBuffer::Of(elements...);
  }
  void Refuse(const std::u16string& api) { replies_[api] = std::nullopt; }

  void SendEvent(const std::u16string& name, const PacketBuffer& elements = {});
  // The late reply to the latest call of that name.
  void SendResult(const std::u16string& api, const PacketBuffer& elements);

  std::vector<HostCall> GetCalls(const std::u16string& api) const;
  // The codes of "ButtonReport".
  std::vector<std::u16string> GetReportCodes() const;

  void NotifyNoWindows(uint32_t) override { ++no_windows_count; }

  std::vector<HostCall> calls;
  int no_windows_count = 0;

 protected:
  std::optional<PacketBuffer> Answer(HostCall& call) override;

 private:
  std::map<std::u16string, std::optional<PacketBuffer>> replies_;
};

// A packet's payloads in written order, as hex with a space between them.
std::string ToHex(PacketBuffer packet);

// The same for elements that a test expects.
template <typename... Elements>
std::string HexOf(const Elements&... elements) {
  return ToHex(PacketBuffer::Of(elements...));
}

}  // namespace velmo::test
