/*
 * Keeps a fixed array of wallpaper records in step with a file and manages the picture folders
 * that the records name. Changes load the file into the slots, alter them in memory and save them
 * again; Add and MoveToFront also copy the new front record to a shared file. Add fills a new
 * numbered folder before it shifts the slots, and Delete moves the entry's folder to the place of
 * the last deleted one. Init must come first, since the operations do nothing while the root is
 * empty.
 */
#include "webapp/wallpaper/pic_history_store.h"

#include <algorithm>

#include "platform/base/files.h"
#include "platform/base/random.h"
#include "platform/base/text.h"
#include "platform/graphics/bitmap.h"
#include "webapp/common/folders.h"
#include "webapp/common/text_helpers.h"
#include "webapp/wallpaper/picture_names.h"

namespace velmo {
namespace {

constexpr char16_t kOrderFileName[] = u"HistoryOrder";
constexpr char16_t kLastDeletedName[] = u"LastDel";
constexpr char16_t kLastDeletedFileName[] = u"lastdelFile";
constexpr char16_t kCommonFileName[] = u"commonPicFile";
constexpr uint32_t kEntryFolderRange = 32768;
constexpr platform::Size kThumbnailSize{150, 112};
constexpr uint32_t kStillPictures = 1;

// Paths are compared as text, so both sides must pass through here first. Trailing backslashes go
// because Join adds its own.
std::u16string Normalized(std::u16string_view path) {
  std::u16string normal(path);
  NormalizePath(normal);
  while (normal.size() > 1 && normal.ends_with(u'\\')) normal.pop_back();
  return normal;
}

std::u16string Join(std::u16string_view folder, std::u16string_view name) {
  return std::u16string(folder).append(u"\\").append(name);
}

bool IsDecimal(std::u16string_view text) {
  return !text.empty() &&
         std::ranges::all_of(text, [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Pictures named by their index come in the order of the index: "2.jpg" before "10.jpg".
bool ComesBefore(const std::u16string& a, const std::u16string& b) {
  const std::u16string_view name_a = platform::GetFileName(a);
  const std::u16string_view name_b = platform::GetFileName(b);
  // The stem ends at the first "." or "%", so "2.jpg" and "2%Thumb%.jpg" both give "2" and
  // thumbnails sort in the order of their pictures.
  const std::u16string_view stem_a = name_a.substr(0, name_a.find_first_of(u".%"));
  const std::u16string_view stem_b = name_b.substr(0, name_b.find_first_of(u".%"));
  if (IsDecimal(stem_a) && IsDecimal(stem_b) && stem_a != stem_b) {
    // A shorter run of digits is the smaller number and equal lengths compare as text, so nothing
    // is parsed and no length can overflow.
    return stem_a.size() != stem_b.size() ? stem_a.size() < stem_b.size() : stem_a < stem_b;
  }
  return a < b;
}

// The middle of the picture with the thumbnail's proportions.
platform::Rect GetThumbnailStrip(platform::Size picture) {
  const int64_t width = picture.width;
  const int64_t height = picture.height;
  // Cross-multiplied in 64 bits to avoid rounding and overflow. For 1920 x 1080, 215040 > 162000,
  // so the picture is too wide: the strip is 162000 / 112 = 1446 wide and runs from 237 to 1683.
  if (width * kThumbnailSize.height > height * kThumbnailSize.width) {
    const int strip = std::max<int>(1, height * kThumbnailSize.width / kThumbnailSize.height);
    const int left = (picture.width - strip) / 2;
    return {left, 0, left + strip, picture.height};
  }
  if (width * kThumbnailSize.height < height * kThumbnailSize.width) {
    // A picture one pixel wide would give 112 / 150 = 0 here; the minimum of 1 keeps the strip
    // from being empty.
    const int strip = std::max<int>(1, width * kThumbnailSize.height / kThumbnailSize.width);
    const int top = (picture.height - strip) / 2;
    return {0, top, picture.width, top + strip};
  }
  return platform::Rect::At({}, picture);
}

}  // namespace

bool MakeThumbnail(std::u16string_view picture) {
  // A thumbnail also ends in ".jpg", so without the second test it could get a thumbnail of its
  // own.
  if (!IsStillPicture(picture) || IsThumbnail(picture)) return false;
  const platform::Bitmap source = platform::Bitmap::Load(picture);
  if (!source) return false;
  platform::Bitmap thumbnail(kThumbnailSize.width, kThumbnailSize.height);
  thumbnail.DrawScaled(source, GetThumbnailStrip(source.size()),
                       platform::Rect::At({}, kThumbnailSize));
  return thumbnail.Save(GetThumbnailPath(picture), platform::PictureFormat::kJpeg);
}

PicHistoryStore::~PicHistoryStore() {
  if (root_.empty()) return;
  // The file may be newer than the slots in memory, so it is read again before it is written. If
  // it can't be read, the slots in memory are written.
  Load();
  Save();
}

void PicHistoryStore::Init(std::u16string_view root) {
  root_ = Normalized(root);
  if (root_.empty()) return;
  order_file_ = Join(root_, kOrderFileName);
  last_deleted_folder_ = Join(root_, kLastDeletedName);
  last_deleted_file_ = Join(last_deleted_folder_, kLastDeletedFileName);
  common_file_ = Join(platform::GetParentPath(platform::GetParentPath(root_)), kCommonFileName);

  // First use: the root has to exist before the order file can be written into it, and likewise
  // the folder for the last deleted record.
  if (!platform::FileExists(root_)) {
    platform::CreateFolder(root_);
    slots_.fill(PicHistoryRecord::Empty());
    Save();
    last_deleted_ = PicHistoryRecord::Empty();
    platform::CreateFolder(last_deleted_folder_);
    platform::ReplaceFile(last_deleted_file_, last_deleted_.ToBytes());
    return;
  }
  if (!platform::FileExists(order_file_)) return;
  Load();
  if (auto bytes = platform::ReadFile(last_deleted_file_)) {
    // An unreadable or damaged record leaves last_deleted_ as it was.
    if (auto record = PicHistoryRecord::FromBytes(*bytes)) last_deleted_ = std::move(*record);
  }
}

void PicHistoryStore::Load() {
  if (root_.empty()) return;
  const std::optional<std::string> bytes = platform::ReadFile(order_file_);
  // When the file can't be read the slots keep what they held.
  if (!bytes) return;
  // A damaged record is passed over alone: the sound ones behind it move up into its place, since
  // a free slot there would hide them, and they would then shift until they fell off the end.
  // What a short file lacks is free.
  size_t filled = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const size_t at = slot * PicHistoryRecord::kSize;
    // Only whole records count: 3000 bytes hold two of 1068, and the 864 left over are ignored.
    if (at + PicHistoryRecord::kSize > bytes->size()) break;
    std::optional<PicHistoryRecord> record =
        PicHistoryRecord::FromBytes(std::string_view(*bytes).substr(at, PicHistoryRecord::kSize));
    if (record) slots_[filled++] = std::move(*record);
  }
  std::fill(slots_.begin() + filled, slots_.end(), PicHistoryRecord::Empty());
}

void PicHistoryStore::Save() const {
  if (root_.empty()) return;
  std::string bytes;
  bytes.reserve(kSlotCount * PicHistoryRecord::kSize);
  for (const PicHistoryRecord& record : slots_) bytes += record.ToBytes();
  platform::ReplaceFile(order_file_, bytes);
}

// With slot 0 free the shared file keeps the record it had.
void PicHistoryStore::SaveCommon() const {
  if (!root_.empty() && slots_[0].IsUsed()) {
    platform::ReplaceFile(common_file_, slots_[0].ToBytes());
  }
}

// Gives kSlotCount when no slot is free. Delete also relies on the reload done here.
int PicHistoryStore::Count() {
  Load();
  const auto free = std::ranges::find_if(slots_, [](const auto& slot) { return !slot.IsUsed(); });
  return static_cast<int>(free - slots_.begin());
}

// Guards the deleting and moving of folders, since their paths come from a file. Below the root,
// "12" and "LastDel" pass; "12\3" fails because its parent is not the root, and "abc" because it
// is no number.
bool PicHistoryStore::IsInsideRoot(std::u16string_view folder) const {
  const std::u16string path = Normalized(folder);
  const std::u16string_view name = platform::GetFileName(path);
  return !root_.empty() && platform::GetParentPath(path) == root_ &&
         (IsDecimal(name) || name == kLastDeletedName);
}

std::vector<std::u16string> PicHistoryStore::ListPictures(std::u16string_view folder) const {
  std::vector<std::u16string> pictures;
  if (folder.empty()) return pictures;
  for (std::u16string& file : platform::ListFiles(folder)) {
    // Thumbnails must be ruled out by name, as their ".jpg" makes them still pictures too.
    if (!IsThumbnail(file) &&
        (IsStillPicture(file) || IsAnimatedPicture(file) || IsFlashPicture(file))) {
      pictures.push_back(std::move(file));
    }
  }
  std::ranges::sort(pictures, ComesBefore);
  return pictures;
}

std::vector<std::u16string> PicHistoryStore::ListThumbnails(std::u16string_view folder) const {
  std::vector<std::u16string> thumbnails;
  if (folder.empty()) return thumbnails;
  for (std::u16string& file : platform::ListFiles(folder)) {
    if (IsThumbnail(file)) thumbnails.push_back(std::move(file));
  }
  std::ranges::sort(thumbnails, ComesBefore);
  return thumbnails;
}

std::optional<PicHistoryStore::Entry> PicHistoryStore::GetEntryPictures(int position) {
  if (root_.empty() || position < 0 || position >= kSlotCount) return std::nullopt;
  Load();
  const PicHistoryRecord& record = slots_[position];
  if (!record.IsUsed()) return std::nullopt;
  std::vector<std::u16string> pictures = ListPictures(record.folder);
  if (pictures.empty()) {
    // Drops the record but not the folder. The entries behind move up, so what was at position 4
    // is at 3 once 3 has been removed. The record reference then names another entry and must not
    // be used.
    Remove(position);
    return std::nullopt;
  }
  return Entry{record, std::move(pictures)};
}

std::optional<PicHistoryStore::Entry> PicHistoryStore::GetEntryThumbs(int position) {
  if (root_.empty() || position < 0 || position >= kSlotCount) return std::nullopt;
  Load();
  const PicHistoryRecord& record = slots_[position];
  if (!record.IsUsed()) return std::nullopt;
  // Unlike GetEntryPictures, this keeps an entry whose list comes out empty.
  return Entry{record, ListThumbnails(record.folder)};
}

PicHistoryStore::Current PicHistoryStore::GetCurrent() {
  Current current;
  if (root_.empty()) return current;
  Load();
  current.folder = slots_[0].folder;
  if (slots_[0].IsUsed()) {
    current.record = slots_[0];
    current.pictures = ListPictures(current.folder);
    current.thumbnails = ListThumbnails(current.folder);
  }
  return current;
}

PicHistoryStore::LastDeleted PicHistoryStore::GetLastDeleted() {
  LastDeleted last;
  if (root_.empty()) return last;
  if (auto bytes = platform::ReadFile(last_deleted_file_)) {
    if (auto record = PicHistoryRecord::FromBytes(*bytes)) last_deleted_ = std::move(*record);
  }
  last.record = last_deleted_;
  // The folder is the store's own path, not the one in the record, which is read from a file.
  last.folder = last_deleted_folder_;
  last.pictures = ListPictures(last_deleted_folder_);
  last.thumbnails = ListThumbnails(last_deleted_folder_);
  return last;
}

// Entries before the position each move back by one: with position 3, a b c d becomes d a b c.
// Changes memory only, so the caller has to save.
void PicHistoryStore::MoveSlotToFront(int position) {
  std::rotate(slots_.begin(), slots_.begin() + position, slots_.begin() + position + 1);
}

void PicHistoryStore::MoveToFront(int position) {
  if (root_.empty() || position <= 0 || position >= kSlotCount) return;
  Load();
  // A free slot in front would hide every entry behind it.
  if (!slots_[position].IsUsed()) return;
  MoveSlotToFront(position);
  Save();
  SaveCommon();
}

// The position must lie within the slots, and the caller must have loaded them. The folder on disk
// stays.
void PicHistoryStore::Remove(int position) {
  std::move(slots_.begin() + position + 1, slots_.end(), slots_.begin() + position);
  slots_.back() = PicHistoryRecord::Zero();
  Save();
}

void PicHistoryStore::Delete(int position) {
  if (root_.empty() || position < 0 || position >= kSlotCount) return;
  const int count = Count();
  if (!slots_[position].IsUsed()) return;

  // The previous deleted entry has to go first, because the folder moved below takes over its
  // name.
  platform::DeleteFolder(last_deleted_folder_);
  const std::u16string& folder = slots_[position].folder;
  if (IsInsideRoot(folder) && Normalized(folder) != last_deleted_folder_ &&
      platform::FileExists(folder)) {
    platform::MoveFile(folder, last_deleted_folder_);
  }
  // When nothing was moved, this makes the folder that the record file needs.
  platform::CreateFolder(last_deleted_folder_);
  // Copied before the slots shift, as the shift overwrites this one. The pictures now lie in the
  // new folder, so the path is replaced.
  last_deleted_ = slots_[position];
  last_deleted_.folder = last_deleted_folder_;
  platform::ReplaceFile(last_deleted_file_, last_deleted_.ToBytes());

  // A used slot behind a free one has no entries behind it to move up.
  int cleared = position;
  if (position < count) {
    // With five entries and position 1, slots 2 to 4 move to 1 to 3 and slot 4 is cleared. Moving
    // up to count only leaves whatever lies behind the first free slot in place.
    std::move(slots_.begin() + position + 1, slots_.begin() + count, slots_.begin() + position);
    cleared = count - 1;
  }
  PicHistoryRecord& slot = slots_[cleared];
  // The cleared slot keeps its arrangement and interval; the rest returns to the defaults. The new
  // record is complete before it is assigned, so the old numbers can still be read here.
  slot = {.repeatType = slot.repeatType, .interval = slot.interval};
  Save();
  if (position == 0) SaveCommon();
}

std::u16string PicHistoryStore::MakeEntryFolder() const {
  std::u16string folder;
  do {
    // A decimal name from 0 to 32767, the form that IsInsideRoot accepts; another kind of name
    // would keep the folder from ever being deleted.
    folder = Join(root_, NumberToWide(platform::GetRandomNumber() % kEntryFolderRange));
  } while (platform::FileExists(folder));
  return platform::CreateFolder(folder) ? folder : std::u16string();
}

bool PicHistoryStore::CopyPictures(std::span<const std::u16string> pictures, uint32_t imageType,
                                   const std::u16string& folder) const {
  for (size_t index = 0; index < pictures.size(); ++index) {
    const std::u16string& picture = pictures[index];
    // Still pictures are numbered, so equal names from different folders don't collide and
    // ComesBefore restores the given order: "b.png" and "a.jpg" become "0.png" and "1.jpg". Other
    // types keep their file names.
    const std::u16string name = imageType == kStillPictures
                                    ? NumberToWide(index) + std::u16string(GetExtension(picture))
                                    : std::u16string(platform::GetFileName(picture));
    if (name.empty()) return false;
    const std::u16string copy = Join(folder, name);
    if (!platform::CopyFile(picture, copy)) return false;
    // A thumbnail that can't be made doesn't fail the copy.
    if (imageType == kStillPictures) MakeThumbnail(copy);
  }
  return true;
}

bool PicHistoryStore::Add(std::span<const std::u16string> pictures, uint32_t id, uint32_t imageType,
                          std::u16string_view name, uint32_t repeatType, uint32_t interval) {
  if (root_.empty() || pictures.empty()) return false;
  if ((imageType == 2 || imageType == 3) && pictures.size() < 2) return false;
  Load();
  // The entry is in front already, so nothing moves and the answer is false.
  if (id != 0 && slots_[0].id == id) return false;
  if (!std::ranges::all_of(pictures, [](const auto& path) { return platform::FileExists(path); })) {
    return false;
  }

  if (id != 0) {
    const auto found = std::ranges::find_if(
        slots_, [id](const auto& slot) { return slot.IsUsed() && slot.id == id; });
    if (found != slots_.end()) {
      const int position = static_cast<int>(found - slots_.begin());
      if (platform::FileExists(found->folder)) {
        // The entry keeps its old record and pictures; the arguments given now are not used.
        MoveSlotToFront(position);
        Save();
        SaveCommon();
        return true;
      }
      // The folder is gone, so the pictures are entered anew below. Removing the record also frees
      // the last slot, so no other entry is pushed out for it.
      Remove(position);
    }
  } else {
    // The store's own downloads, and pictures of the history itself, are entered by id or not.
    const std::u16string first = Normalized(pictures.front());
    // The added backslash keeps "Data2" from counting as inside "Data". Only the first picture is
    // tested.
    const std::u16string downloads = Normalized(GetAllUsersDataFolder());
    if ((!downloads.empty() && first.starts_with(downloads + u'\\')) ||
        first.starts_with(root_ + u'\\')) {
      return false;
    }
  }

  const std::u16string folder = MakeEntryFolder();
  if (folder.empty()) return false;
  // The slots are still unshifted here, so a failed copy costs only the half-filled folder.
  if (!CopyPictures(pictures, imageType, folder)) {
    platform::DeleteFolder(folder);
    return false;
  }
  const PicHistoryRecord& oldest = slots_.back();
  // The last record is about to be overwritten, so its folder goes now. If that folder was already
  // missing, its number may just have been drawn again for the new entry, and the last test keeps
  // the new pictures from being deleted.
  if (oldest.IsUsed() && IsInsideRoot(oldest.folder) && Normalized(oldest.folder) != folder) {
    platform::DeleteFolder(oldest.folder);
  }
  // The ranges overlap, so the move has to run from the back.
  std::move_backward(slots_.begin(), slots_.end() - 1, slots_.end());
  // The name is cut as it will be in the file, so that memory and file agree.
  slots_[0] = {
      .id = id,
      .folder = folder,
      .imageType = imageType,
      .name = std::u16string(platform::CutText(name, PicHistoryRecord::kMaxText)),
      .repeatType = repeatType,
      .interval = interval,
      .used = 1,
  };
  Save();
  SaveCommon();
  return true;
}

}  // namespace velmo
