#pragma once

// The last 20 wallpapers that an account applied, newest first, kept under its "HistoryPics"
// folder:
//
//   HistoryPics\HistoryOrder          the 20 slots' records, slot 0 first
//   HistoryPics\<number>\             one folder for each entry: its pictures and their thumbnails
//   HistoryPics\LastDel\              the folder of the entry deleted last
//   HistoryPics\LastDel\lastdelFile   its record
//   ..\..\commonPicFile               the record of slot 0, for every account of the user
//
// The used slots normally lie together from slot 0; the entries are those before the first free
// slot. Every reading operation first reloads the order file, and every change writes it at once,
// by atomic replacement. Folders are only ever deleted or renamed when they lie directly inside the
// root, whatever a record says.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "webapp/wallpaper/pic_history_record.h"

namespace velmo {

class PicHistoryStore {
 public:
  static constexpr int kSlotCount = 20;

  struct Entry {
    PicHistoryRecord record;
    std::vector<std::u16string> files;  // Pictures or thumbnails, by their full paths.
  };

  PicHistoryStore() = default;
  PicHistoryStore(const PicHistoryStore&) = delete;
  PicHistoryStore& operator=(const PicHistoryStore&) = delete;
  ~PicHistoryStore();

  // A store without a root does nothing.
  void Init(std::u16string_view root);

  int Count();

  // Nothing for a free slot. An entry whose folder holds no picture leaves the history.
  std::optional<Entry> GetEntryPictures(int position);
  std::optional<Entry> GetEntryThumbs(int position);

  // Slot 0, with its pictures and thumbnails when it is used.
  struct Current {
    std::optional<PicHistoryRecord> record;
    std::u16string folder;
    std::vector<std::u16string> pictures;
    std::vector<std::u16string> thumbnails;
  };
  Current GetCurrent();

  struct LastDeleted {
    PicHistoryRecord record;
    std::u16string folder;
    std::vector<std::u16string> pictures;
    std::vector<std::u16string> thumbnails;
  };
  LastDeleted GetLastDeleted();

  // A free slot, or one beyond the history, stays where it is.
  void MoveToFront(int position);
  void Delete(int position);

  // Copies the pictures into a new entry at the front, or moves the entry of a store id that is
  // there already. False when nothing was entered or moved.
  bool Add(std::span<const std::u16string> pictures, uint32_t id, uint32_t imageType,
           std::u16string_view name, uint32_t repeatType, uint32_t interval);

  const std::u16string& root() const { return root_; }
  const std::u16string& common_file() const { return common_file_; }

 private:
  void Load();
  void Save() const;
  void SaveCommon() const;
  void Remove(int position);
  void MoveSlotToFront(int position);
  bool IsInsideRoot(std::u16string_view folder) const;
  std::u16string MakeEntryFolder() const;
  bool CopyPictures(std::span<const std::u16string> pictures, uint32_t imageType,
                    const std::u16string& folder) const;
  std::vector<std::u16string> ListPictures(std::u16string_view folder) const;
  std::vector<std::u16string> ListThumbnails(std::u16string_view folder) const;

  std::u16string root_;
  std::u16string order_file_;
  std::u16string last_deleted_folder_;
  std::u16string last_deleted_file_;
  std::u16string common_file_;
  PicHistoryRecord last_deleted_;
  PicHistoryRecord common_;
  std::array<PicHistoryRecord, kSlotCount> slots_;
};

// A 150 x 112 JPEG beside a still picture, of the middle of it with the same proportions.
bool MakeThumbnail(std::u16string_view picture);

}  // namespace velmo
