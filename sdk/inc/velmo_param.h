#pragma once

// The packet format. A packet is a u32 total, itself included, and then its elements. An element is
// its payload followed by a u32 with the payload's length, so a packet is read from the end: what
// was written last comes first. Nothing is aligned and nothing has a tag.

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/text.h"

namespace velmo {

static_assert(std::endian::native == std::endian::little, "Numbers are copied as they are.");

class IVelmoRpcPacket {
 public:
  virtual ~IVelmoRpcPacket() = default;
  virtual uint32_t GetSize() = 0;
  virtual std::byte* GetBuffer() = 0;
};

class VelmoHeapPacket : public IVelmoRpcPacket {
 public:
  // True when the buffer holds that many bytes afterwards.
  virtual bool Reserve(uint32_t total_bytes) = 0;
};

// An element that holds a u32 count and then that many bytes.
using Blob = std::span<const std::byte>;

// A number is written in its own width: bool and uint8_t take one byte, a window handle four.
template <typename T>
concept PacketNumber = std::integral<T> || std::is_enum_v<T>;

inline constexpr size_t kPacketLengthBytes = sizeof(uint32_t);

class PacketWriter {
 public:
  explicit PacketWriter(VelmoHeapPacket& packet) : packet_(packet) {}

  // Reserves the exact size and writes a whole packet of numbers, texts and blobs. A missing text
  // is an element without payload. False, with nothing written, when the room is refused.
  template <typename... Elements>
  bool Write(const Elements&... elements) {
    const size_t total =
        (kPacketLengthBytes + ... + (GetPayloadLength(elements) + kPacketLengthBytes));
    if (total > std::numeric_limits<uint32_t>::max() ||
        !packet_.Reserve(static_cast<uint32_t>(total))) {
      return false;
    }
    Begin();
    (WriteElement(elements), ...);
    return true;
  }

 private:
  static size_t GetPayloadLength(PacketNumber auto number) { return sizeof number; }
  static size_t GetPayloadLength(Blob blob) { return kPacketLengthBytes + blob.size(); }
  static size_t GetPayloadLength(platform::OptionalText text) {
    return text ? (text->size() + 1) * sizeof(char16_t) : 0;
  }

  void WriteElement(PacketNumber auto number) { WriteRaw(&number, sizeof number); }
  void WriteElement(Blob blob) { WriteBlob(blob); }
  void WriteElement(platform::OptionalText text) {
    if (text) {
      Append(text->data(), text->size() * sizeof(char16_t));
      Append(u"", sizeof(char16_t));
    }
    AddLength(GetPayloadLength(text));
  }

  void Begin() {
    start_ = packet_.GetBuffer();
    cursor_ = start_ + kPacketLengthBytes;
    StoreTotal();
  }

  void WriteRaw(const void* bytes, size_t length) {
    Append(bytes, length);
    AddLength(length);
  }

  void WriteBlob(Blob blob) {
    AppendU32(blob.size());
    Append(blob.data(), blob.size());
    AddLength(GetPayloadLength(blob));
  }

  // Ends the element whose payload has just been appended.
  void AddLength(size_t length) {
    AppendU32(length);
    StoreTotal();
  }

  void StoreTotal() {
    const auto total = static_cast<uint32_t>(cursor_ - start_);
    std::memcpy(start_, &total, sizeof total);
  }

  void AppendU32(size_t value) {
    const auto narrow = static_cast<uint32_t>(value);
    Append(&narrow, sizeof narrow);
  }

  void Append(const void* bytes, size_t length) {
    if (length > 0) std::memcpy(cursor_, bytes, length);
    cursor_ += length;
  }

  VelmoHeapPacket& packet_;
  std::byte* start_ = nullptr;
  std::byte* cursor_ = nullptr;
};

// Reading never fails: whatever is missing or damaged reads as 0 or as empty. Spans point into the
// packet and are valid only while it lives.
class PacketReader {
 public:
  explicit PacketReader(IVelmoRpcPacket& packet) {
    const std::byte* start = packet.GetBuffer();
    const uint32_t size = packet.GetSize();
    if (!start || size < kPacketLengthBytes) return;
    const uint32_t total = Load<uint32_t>(start);
    if (total >= kPacketLengthBytes && total <= size) {
      unread_ = {start + kPacketLengthBytes, total - kPacketLengthBytes};
    }
  }

  // The payload of the last unread element. A length that cannot be right is consumed alone.
  std::span<const std::byte> Pop() {
    if (unread_.size() <= kPacketLengthBytes) return {};
    const uint32_t length = Load<uint32_t>(TakeLast(kPacketLengthBytes).data());
    return length <= unread_.size() ? TakeLast(length) : std::span<const std::byte>();
  }

  uint32_t PopU32() { return PopNumber<uint32_t>(); }
  bool PopBool() { return PopNumber<uint8_t>() != 0; }

  std::u16string PopString() {
    const auto payload = Pop();
    std::u16string text(payload.size() / sizeof(char16_t), u'\0');
    if (!text.empty()) std::memcpy(text.data(), payload.data(), text.size() * sizeof(char16_t));
    return text.c_str();
  }

  // As many of the stated bytes as the element holds.
  Blob PopBlob() {
    const auto payload = Pop();
    if (payload.size() <= kPacketLengthBytes) return {};
    const Blob bytes = payload.subspan(kPacketLengthBytes);
    const int32_t stated = Load<int32_t>(payload.data());
    return bytes.first(stated > 0 ? std::min<size_t>(stated, bytes.size()) : 0);
  }

 private:
  template <typename T>
  static T Load(const std::byte* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

  template <typename T>
  T PopNumber() {
    const auto payload = Pop();
    return payload.size() == sizeof(T) ? Load<T>(payload.data()) : T{};
  }

  std::span<const std::byte> TakeLast(size_t length) {
    const auto taken = unread_.last(length);
    unread_ = unread_.first(unread_.size() - length);
    return taken;
  }

  std::span<const std::byte> unread_;
};

}  // namespace velmo
