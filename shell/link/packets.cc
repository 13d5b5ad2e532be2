/*
 * Stores packet bytes, takes them apart for tracing and copies event names out to the caller.
 */
#include "shell/link/packets.h"

#include <algorithm>

namespace velmo::shell {

bool PacketBuffer::Reserve(uint32_t total_bytes) {
  if (total_bytes > kMaxBytes) return false;
  // Growing keeps the bytes already there and may move them, so pointers from GetBuffer have to be
  // fetched again.
  bytes_.resize(total_bytes);
  return true;
}

std::vector<std::span<const std::byte>> PacketBuffer::GetElements() {
  std::vector<std::span<const std::byte>> elements;
  PacketReader reader(*this);
  // Each element takes up its payload plus kPacketLengthBytes, which is how the loop knows that
  // the last one has been popped.
  for (size_t read = kPacketLengthBytes; read < bytes_.size();) {
    elements.push_back(reader.Pop());
    read += elements.back().size() + kPacketLengthBytes;
  }
  // The reader pops the element written last first.
  std::ranges::reverse(elements);
  return elements;
}

void ShellResultPacket::GetName(char16_t* buffer, uint32_t capacity) {
  // One unit is kept for the terminator: with a capacity of 4, "NetConnect" becomes "Net" and a
  // zero.
  if (capacity > 0) buffer[event_name_.copy(buffer, capacity - 1)] = u'\0';
}

std::string ToHex(std::span<const std::byte> bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::byte byte : bytes) {
    hex += {kDigits[std::to_integer<int>(byte) / 16], kDigits[std::to_integer<int>(byte) % 16]};
  }
  return hex;
}

}  // namespace velmo::shell
