/*
 * Converts a history record to and from bytes at fixed offsets, shifting each number and UTF-16
 * unit into place so that neither the struct's layout nor the machine's byte order matters.
 * ToBytes starts from zeros and cuts long texts. FromBytes checks the size first, which lets the
 * helpers index the bytes without bounds checks of their own.
 */
#include "webapp/wallpaper/pic_history_record.h"

#include "platform/base/text.h"

namespace velmo {
namespace {

constexpr size_t kIdAt = 0;
constexpr size_t kFolderAt = 4;
constexpr size_t kImageTypeAt = 528;
constexpr size_t kNameAt = 532;
constexpr size_t kRepeatTypeAt = 1056;
constexpr size_t kIntervalAt = 1060;
constexpr size_t kUsedAt = 1064;
// The terminator always fits.
constexpr size_t kTextUnits = PicHistoryRecord::kMaxText + 1;

void PutNumber(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

uint32_t GetNumber(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  // Without the uint8_t step a char of 0x84 could widen with its sign and set the upper bits. 900
  // is 0x384 and is stored as 84 03 00 00.
  for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
  return value;
}

// Writes no terminator: the zeros that ToBytes filled in beforehand end the text and pad its
// field.
void PutText(std::string& bytes, size_t at, std::u16string_view text) {
  const std::u16string_view cut = platform::CutText(text, PicHistoryRecord::kMaxText);
  for (size_t i = 0; i < cut.size(); ++i) {
    bytes[at + 2 * i] = static_cast<char>(cut[i] & 0xFF);
    bytes[at + 2 * i + 1] = static_cast<char>(cut[i] >> 8);
  }
}

// Nothing when the text runs on to the end of its field.
std::optional<std::u16string> GetText(std::string_view bytes, size_t at) {
  std::u16string text;
  // Looks at 261 units, so a text of 260 passes only with its zero in the last place.
  for (size_t i = 0; i < kTextUnits; ++i) {
    const auto unit = static_cast<char16_t>(static_cast<uint8_t>(bytes[at + 2 * i]) |
                                            static_cast<uint8_t>(bytes[at + 2 * i + 1]) << 8);
    if (unit == 0) return text;
    text += unit;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PicHistoryRecord> PicHistoryRecord::FromBytes(std::string_view bytes) {
  if (bytes.size() != kSize) return std::nullopt;
  std::optional<std::u16string> folder = GetText(bytes, kFolderAt);
  std::optional<std::u16string> name = GetText(bytes, kNameAt);
  const uint32_t used = GetNumber(bytes, kUsedAt);
  // The other numbers are taken as they are, whatever their value.
  if (!folder || !name || used > 1) return std::nullopt;
  return PicHistoryRecord{
      .id = GetNumber(bytes, kIdAt),
      .folder = std::move(*folder),
      .imageType = GetNumber(bytes, kImageTypeAt),
      .name = std::move(*name),
      .repeatType = GetNumber(bytes, kRepeatTypeAt),
      .interval = GetNumber(bytes, kIntervalAt),
      .used = used,
  };
}

std::string PicHistoryRecord::ToBytes() const {
  std::string bytes(kSize, '\0');
  PutNumber(bytes, kIdAt, id);
  PutText(bytes, kFolderAt, folder);
  PutNumber(bytes, kImageTypeAt, imageType);
  PutText(bytes, kNameAt, name);
  PutNumber(bytes, kRepeatTypeAt, repeatType);
  PutNumber(bytes, kIntervalAt, interval);
  PutNumber(bytes, kUsedAt, used);
  return bytes;
}

}  // namespace velmo
