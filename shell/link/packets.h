#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sdk/inc/host_link.h"

namespace velmo::shell {

// The bytes of a packet.
class PacketBuffer final : public VelmoHeapPacket {
 public:
  static constexpr uint32_t kMaxBytes = 16 << 20;

  PacketBuffer() = default;
  explicit PacketBuffer(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}

  template <typename... Elements>
  static PacketBuffer Of(const Elements&... elements) {
    PacketBuffer buffer;
    PacketWriter(buffer).Write(elements...);
    return buffer;
  }

  uint32_t GetSize() override { return static_cast<uint32_t>(bytes_.size()); }
  std::byte* GetBuffer() override { return bytes_.data(); }
  bool Reserve(uint32_t total_bytes) override;

  // The payloads, in written order.
  std::vector<std::span<const std::byte>> GetElements();

 private:
  std::vector<std::byte> bytes_;
};

// A reply or an event. Release frees one that was handed to the runtime as an immediate reply.
class ShellResultPacket final : public ResultPacket {
 public:
  ShellResultPacket(PacketType type, uint32_t request_id, PacketBuffer elements)
      : type_(type), request_id_(request_id), elements_(std::move(elements)) {}
  ShellResultPacket(std::u16string event_name, PacketBuffer elements)
      : event_name_(std::move(event_name)), elements_(std::move(elements)) {}

  uint32_t GetSize() override { return elements_.GetSize(); }
  std::byte* GetBuffer() override { return elements_.GetBuffer(); }
  uint32_t GetRequestId() override { return request_id_; }
  void GetName(char16_t* buffer, uint32_t capacity) override;
  PacketType GetType() override { return type_; }
  void Release() override { delete this; }

 private:
  PacketType type_ = PacketType::kEvent;
  uint32_t request_id_ = kNoRequestId;
  std::u16string event_name_;
  PacketBuffer elements_;
};

// Two lower-case digits for each byte.
std::string ToHex(std::span<const std::byte> bytes);

}  // namespace velmo::shell
