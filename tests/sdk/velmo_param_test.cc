/*
 * Checks the packet format, which is written front to back and read from the end, so values are
 * popped in the reverse of their order in Of. The first tests fix the layout and what a mismatched
 * read gives. The others feed the reader shortened and altered packets, for which it must return
 * empty values or stay within the packet's bytes.
 */
#include "sdk/inc/velmo_param.h"

#include <gtest/gtest.h>

#include "shell/link/packets.h"

namespace velmo {
namespace {

using platform::OptionalText;
using shell::PacketBuffer;

std::vector<std::byte> GetBytes(PacketBuffer packet) {
  return {packet.GetBuffer(), packet.GetBuffer() + packet.GetSize()};
}

TEST(Packet, IsWrittenForwardsAndReadBackwards) {
  PacketBuffer packet = PacketBuffer::Of(7u, u"ab");
  // The first number is the total, 0x16 = 22 bytes. Then come 7 with its size 4, and "ab" with its
  // terminator and size 6: 4 + 8 + 10. Sizes stand behind their data, which is what makes reading
  // backwards possible.
  EXPECT_EQ(shell::ToHex(GetBytes(packet)),
            "16000000"
            "0700000004000000"
            "61006200000006000000");

  PacketReader reader(packet);
  EXPECT_EQ(reader.PopString(), u"ab");
  EXPECT_EQ(reader.PopU32(), 7u);
  EXPECT_TRUE(reader.Pop().empty());
}

TEST(Packet, AnElementOfAnotherKindIsConsumedAndReadsAsNothing) {
  PacketBuffer packet = PacketBuffer::Of(true, Blob(), OptionalText(), uint16_t{9}, 1u);
  PacketReader reader(packet);
  // The last element is the number 1, four bytes long, so it is no bool. It is used up all the
  // same, and the next read meets the uint16_t.
  EXPECT_FALSE(reader.PopBool());
  EXPECT_EQ(reader.PopU32(), 0u);
  EXPECT_EQ(reader.PopString(), u"");
  EXPECT_TRUE(reader.PopBlob().empty());
  EXPECT_TRUE(reader.PopBool());
}

TEST(Packet, NeitherTextNorBlobIsReadBeyondItsElement) {
  constexpr uint32_t kTwoLettersWithoutTerminator = 0x00620061;
  constexpr uint64_t kFourBytesStatedAsHundred = 100;
  PacketBuffer packet = PacketBuffer::Of(kTwoLettersWithoutTerminator, kFourBytesStatedAsHundred);
  PacketReader reader(packet);
  // The eight-byte number looks like a blob: a length of 100 followed by four bytes. The length is
  // cut to those four.
  EXPECT_EQ(reader.PopBlob().size(), 4u);
  EXPECT_EQ(reader.PopString(), u"ab");
}

TEST(Packet, TruncatedItReadsAsZerosAndEmptyTexts) {
  const auto whole = GetBytes(PacketBuffer::Of(7u, u"text"));
  // Covers each shorter length, including the empty packet.
  for (size_t size = 0; size < whole.size(); ++size) {
    PacketBuffer packet({whole.begin(), whole.begin() + size});
    PacketReader reader(packet);
    EXPECT_EQ(reader.PopString(), u"") << size;
    EXPECT_EQ(reader.PopU32(), 0u) << size;
  }
}

TEST(Packet, DamagedItYieldsNothingFromOutsideItself) {
  const uint32_t ids[] = {1, 2};
  const auto whole = GetBytes(PacketBuffer::Of(7u, u"text", std::as_bytes(std::span(ids)), true));
  for (size_t position = 0; position < whole.size(); ++position) {
    for (int value = 0; value <= 0xFF; ++value) {
      auto bytes = whole;
      bytes[position] = static_cast<std::byte>(value);
      PacketBuffer packet(std::move(bytes));
      PacketReader reader(packet);
      reader.PopBool();
      const Blob blob = reader.PopBlob();
      // An empty blob may point anywhere. Any other must begin behind the packet's first byte and
      // end before its end, whichever byte was altered.
      ASSERT_TRUE(blob.empty() || (blob.data() > packet.GetBuffer() &&
                                   &blob.back() < packet.GetBuffer() + packet.GetSize()));
      ASSERT_LT(reader.PopString().size() * sizeof(char16_t), whole.size());
      reader.PopU32();
    }
  }
}

}  // namespace
}  // namespace velmo
