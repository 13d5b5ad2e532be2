// Feeds the shell's packet reader what a runtime could hand the host link: any bytes as a packet,
// split into its elements and read as each kind of element, as the host reads calls.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/link/packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  velmo::shell::PacketBuffer packet(std::vector<std::byte>(bytes, bytes + size));
  size_t seen = 0;
  for (const auto element : packet.GetElements()) seen += velmo::shell::ToHex(element).size();

  // The kinds in turn, chosen by the last byte, until the packet is read out.
  velmo::PacketReader reader(packet);
  const uint8_t kinds = size > 0 ? data[size - 1] : 0;
  for (int i = 0; i < 64; ++i) {
    switch ((kinds >> (i % 4 * 2)) & 3) {
      case 0:
        seen += reader.PopU32();
        break;
      case 1:
        seen += reader.PopString().size();
        break;
      case 2:
        seen += reader.PopBlob().size();
        break;
      default:
        seen += reader.PopBool();
    }
  }
  volatile size_t kept = seen;
  (void)kept;
  return 0;
}
