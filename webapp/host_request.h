#pragma once

#include <functional>
#include <memory>

#include "sdk/inc/host_link.h"
#include "sdk/inc/run_info.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

// One host API call on its way: the send path that all calls share. Sending gives kFail when there
// is no link, no packet, no room for the elements, or no answer.
class HostRequest {
 public:
  using ReplyReader = std::function<void(PacketReader& reply)>;
  using TableGetter = ResultTable& (HostLink::*)();

  template <typename... Elements>
  HostRequest(const char16_t* api_name, ClassId class_id, const Elements&... elements)
      : packet_(CreatePacket(api_name, class_id)) {
    if constexpr (sizeof...(elements) > 0) {
      if (packet_ && !PacketWriter(*packet_).Write(elements...)) packet_.reset();
    }
  }

  // No answer is expected.
  HResult Post();

  // Blocks for the reply, which `read` sees only on success.
  HResult SendSync(const ReplyReader& read);

  // The same for a reply of one element.
  HResult Query(uint32_t& value);
  HResult Query(bool& value);
  HResult Query(std::u16string& value);

  // The reply comes later and goes to the callback, if there is one.
  HResult SendAsync(std::unique_ptr<Callback> callback,
                    TableGetter table = &HostLink::GetResultTable2);

  // The same, with a number that the shell gives at once.
  HResult SendWithAck(uint32_t& value, std::unique_ptr<Callback> callback);

 private:
  struct Releaser {
    void operator()(auto* packet) const { packet->Release(); }
  };
  template <typename Packet>
  using Held = std::unique_ptr<Packet, Releaser>;

  static Held<CallPacket> CreatePacket(const char16_t* api_name, ClassId class_id);

  Held<CallPacket> packet_;
};

}  // namespace velmo
