/*
 * Checks the wallpaper history both through the answers PicHistoryStore gives and byte by byte on
 * disk. SetUp attaches a store to a new root, and AddLocal then enters copies of one small
 * picture, each new entry taking slot 0 and pushing the older ones towards slot 19. Expected files
 * come from RecordBytes, so a change in the on-disk layout fails here even if the store can still
 * read back what it wrote. Several tests replace HistoryOrder directly and then call the same
 * store again, so they need it to take its records from the file rather than from memory.
 */
#include "webapp/wallpaper/pic_history_store.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/graphics/bitmap.h"
#include "tests/support/private_home.h"
#include "tests/webapp/wallpaper/picture_files.h"
#include "webapp/common/folders.h"

namespace velmo {
namespace {

using platform::FromNativePath;
using platform::ToNativePath;
using test::GetHome;
using test::WriteHomeFile;
using test::WritePicture;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr size_t kRecordSize = 1068;

// The defaults are those of a free slot on disk: used is 0, but image type, repeat type and
// interval are still 1, 1 and 900. RecordBytes({}) is therefore not a block of zeros.
struct Fields {
  uint32_t id = 0;
  std::u16string folder;
  uint32_t imageType = 1;
  std::u16string name;
  uint32_t repeatType = 1;
  uint32_t interval = 900;
  uint32_t used = 0;
};

// A record laid out by hand from the file format's table, independently of the store's own code.
std::string RecordBytes(const Fields& fields) {
  std::string bytes(kRecordSize, '\0');
  // Low byte first on any machine: 30000 is 0x7530 and is stored as 30 75 00 00.
  const auto number = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  // UTF-16 with the low byte first, so 我 (U+6211) becomes 11 62. No terminator is written; the
  // zeros the record starts with serve as one, so a value must be shorter than its field.
  const auto text = [&](size_t at, std::u16string_view value) {
    for (size_t i = 0; i < value.size(); ++i) {
      bytes[at + 2 * i] = static_cast<char>(value[i]);
      bytes[at + 2 * i + 1] = static_cast<char>(value[i] >> 8);
    }
  };
  number(0, fields.id);
  text(4, fields.folder);
  number(528, fields.imageType);
  text(532, fields.name);
  number(1056, fields.repeatType);
  number(1060, fields.interval);
  number(1064, fields.used);
  return bytes;
}

// One record of an order file, slot 0 being the newest. Slot 2 starts at byte 2136; a slot
// starting beyond the end of the text makes substr throw.
std::string Slot(const std::string& order, int slot) {
  return order.substr(slot * kRecordSize, kRecordSize);
}

class PicHistoryStoreTest : public testing::Test {
 protected:
  // Init has to run before anything reads the root, because it creates HistoryOrder and the
  // LastDel record.
  void SetUp() override {
    root_ = GetAccountDataFolder(10001) + u"HistoryPics";
    store_.Init(root_);
    picture_ = WritePicture("pictures/sky.png", 8, 6, 0x3366CC);
  }

  std::string ReadOrder() const { return platform::ReadFile(root_ + u"\\HistoryOrder").value(); }

  // Entries of one local picture each, named "0" upward; the newest is in slot 0.
  void AddLocal(int count, uint32_t first_interval = 0) {
    // Numbering restarts at "0" with each call. With id 0 the same picture makes a separate entry
    // every time instead of moving an earlier one to the front, so one file can fill the history.
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(
          store_.Add({&picture_, 1}, 0, 1, platform::NumberToWide(i), 2, first_interval + i));
    }
  }

  // Gives an empty string for a slot without an entry, so a wrong slot shows as a failed
  // comparison.
  std::u16string FolderOf(int slot) {
    return store_.GetEntryThumbs(slot).value_or(PicHistoryStore::Entry{}).record.folder;
  }

  std::u16string root_;
  PicHistoryStore store_;
  std::u16string picture_;
};

TEST_F(PicHistoryStoreTest, StartsWithTwentyEmptySlotsOnDisk) {
  std::string empty_order;
  for (int i = 0; i < 20; ++i) empty_order += RecordBytes({});
  EXPECT_EQ(ReadOrder().size(), 21360u);
  EXPECT_EQ(ReadOrder(), empty_order);
  EXPECT_EQ(platform::ReadFile(root_ + u"\\LastDel\\lastdelFile"), RecordBytes({}));
  EXPECT_EQ(store_.Count(), 0);
}

TEST_F(PicHistoryStoreTest, EntersCopiesWithThumbnailsAndWritesTheFilesByteForByte) {
  const std::u16string second = WritePicture("pictures/b.jpeg", 300, 100, 0xFF0000);
  const std::u16string pictures[] = {picture_, second};
  ASSERT_TRUE(store_.Add(pictures, 0, 1, u"我的壁纸", 3, 30000));

  const std::u16string folder = FolderOf(0);
  ASSERT_EQ(platform::GetParentPath(folder), root_);
  const std::string slot0 = RecordBytes({.id = 0,
                                         .folder = folder,
                                         .imageType = 1,
                                         .name = u"我的壁纸",
                                         .repeatType = 3,
                                         .interval = 30000,
                                         .used = 1});
  std::string expected_order = slot0;
  for (int i = 1; i < 20; ++i) expected_order += RecordBytes({});
  EXPECT_EQ(ReadOrder(), expected_order);
  // The common file holds just the newest entry's record, and it lies two levels above the root,
  // outside the account's own folder.
  EXPECT_EQ(platform::ReadFile(store_.common_file()), slot0);
  EXPECT_EQ(platform::GetParentPath(store_.common_file()),
            platform::GetParentPath(platform::GetParentPath(root_)));

  const auto entry = store_.GetEntryPictures(0);
  ASSERT_TRUE(entry);
  EXPECT_THAT(entry->files, ElementsAre(folder + u"\\0.png", folder + u"\\1.jpeg"));
  EXPECT_THAT(store_.GetEntryThumbs(0)->files,
              ElementsAre(folder + u"\\0%Thumb%.jpg", folder + u"\\1%Thumb%.jpg"));
  const auto info = platform::ReadPictureHeader(folder + u"\\1%Thumb%.jpg");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->format, "jpeg");
  EXPECT_EQ(info->width, 150);
  EXPECT_EQ(info->height, 112);
}

TEST_F(PicHistoryStoreTest, ThumbnailsShowTheMiddleOfThePicture) {
  // Three bands, of which the thumbnail's proportions take exactly the middle one.
  struct Case {
    int width, height;
    bool across;
  };
  for (const Case& shape : {Case{450, 112, true}, Case{150, 336, false}}) {
    platform::Bitmap bands(shape.width, shape.height);
    for (int y = 0; y < shape.height; ++y) {
      for (int x = 0; x < shape.width; ++x) {
        // Integer division numbers the bands 0 to 2. At width 450 the middle band is x 150 to 299,
        // and at height 336 it is y 112 to 223, so either way it measures exactly 150 by 112.
        const int band = shape.across ? x * 3 / shape.width : y * 3 / shape.height;
        test::SetColour(bands, x, y, band == 1 ? test::Colour{255, 0, 0} : test::Colour{0, 255, 0});
      }
    }
    const std::u16string path = (GetHome() / "bands.png").u16string();
    ASSERT_TRUE(bands.Save(path, platform::PictureFormat::kPng));
    ASSERT_TRUE(MakeThumbnail(path));
    const platform::Bitmap thumbnail =
        platform::Bitmap::Load((GetHome() / "bands%Thumb%.jpg").u16string());
    ASSERT_EQ(thumbnail.size(), (platform::Size{150, 112}));
    // Two points near opposite corners and one in the centre: a crop that is off by more than a
    // few pixels, or a whole picture squeezed to size, would bring in green. The limits are loose
    // because JPEG does not keep colours exactly.
    for (const auto& [x, y] : {std::pair{3, 3}, {146, 108}, {75, 56}}) {
      const test::Colour colour = test::ColourAt(thumbnail, x, y);
      EXPECT_GT(colour.blue, 200) << x << "," << y;
      EXPECT_LT(colour.green, 60) << x << "," << y;
    }
  }
  EXPECT_FALSE(MakeThumbnail(WriteHomeFile("anim.gif", "GIF89a").u16string()));
  EXPECT_FALSE(MakeThumbnail(WriteHomeFile("notes.jpg", "text").u16string()));
}

TEST_F(PicHistoryStoreTest, KeepsTwentyAndDeletesTheOldestFolder) {
  AddLocal(20);
  const std::u16string oldest = FolderOf(19);
  EXPECT_EQ(store_.Count(), 20);
  // The new entry pushes the first "0" out of slot 19, leaving "1" as the oldest. Slot 0 reads "0"
  // again because AddLocal restarted its numbering.
  AddLocal(1);
  EXPECT_EQ(store_.Count(), 20);
  EXPECT_FALSE(platform::FileExists(oldest));
  EXPECT_EQ(store_.GetEntryThumbs(19)->record.name, u"1");
  EXPECT_EQ(store_.GetEntryThumbs(0)->record.name, u"0");
}

TEST_F(PicHistoryStoreTest, MovesAStoreIdToTheFrontOrEntersItAfresh) {
  const std::u16string thumb =
      WritePicture("dl/42%Thumb%.jpg", 4, 4, 0, platform::PictureFormat::kJpeg);
  const std::u16string gif = WriteHomeFile("dl/42.gif", "GIF89a").u16string();
  const std::u16string animated[] = {gif, thumb};
  ASSERT_TRUE(store_.Add(animated, 42, 3, u"dynamic", 1, 0));
  AddLocal(5);
  const std::u16string folder = FolderOf(5);
  EXPECT_THAT(platform::ListFiles(folder),
              ElementsAre(folder + u"\\42%Thumb%.jpg", folder + u"\\42.gif"));

  // The nonzero id is found in slot 5 and its record moves to slot 0. The same folder and a count
  // still at 6 show that no second entry was made.
  ASSERT_TRUE(store_.Add(animated, 42, 3, u"dynamic", 1, 0));
  EXPECT_EQ(FolderOf(0), folder);
  EXPECT_EQ(store_.Count(), 6);
  EXPECT_EQ(platform::ReadFile(store_.common_file()), Slot(ReadOrder(), 0));
  // Already in front.
  EXPECT_FALSE(store_.Add(animated, 42, 3, u"dynamic", 1, 0));

  AddLocal(1);
  // Without its folder the old record cannot simply be moved, so the pictures are entered into a
  // new one. The count stays at 7, six local entries and this one, because the old record is
  // dropped.
  ASSERT_TRUE(platform::DeleteFolder(folder));
  ASSERT_TRUE(store_.Add(animated, 42, 3, u"again", 1, 0));
  EXPECT_NE(FolderOf(0), folder);
  EXPECT_EQ(store_.GetEntryThumbs(0)->record.name, u"again");
  EXPECT_EQ(store_.Count(), 7);
}

TEST_F(PicHistoryStoreTest, EntersNothingThatCannotBeEntered) {
  // Pictures in the download folder and in the history itself are refused although the files
  // exist.
  const std::u16string downloads = GetAllUsersDataFolder() + u"Wallpaper";
  ASSERT_TRUE(platform::CreateFolder(downloads));
  const std::u16string download = downloads + u"\\9.jpg";
  ASSERT_TRUE(platform::CopyFile(picture_, download));
  AddLocal(1);
  const std::u16string inside = store_.GetEntryPictures(0)->files.front();
  const std::string before = ReadOrder();

  const std::u16string one_picture[] = {picture_};
  // One missing path refuses the whole entry, even after a picture that could be copied.
  const std::u16string missing[] = {picture_, u"/nowhere/x.jpg"};
  const std::u16string a_folder[] = {GetHome().u16string()};
  EXPECT_FALSE(store_.Add({}, 0, 1, u"", 1, 0));
  EXPECT_FALSE(store_.Add(one_picture, 7, 3, u"animated without thumbnail", 1, 0));
  EXPECT_FALSE(store_.Add(missing, 0, 1, u"", 1, 0));
  EXPECT_FALSE(store_.Add({&download, 1}, 0, 1, u"a store download", 1, 0));
  EXPECT_FALSE(store_.Add({&inside, 1}, 0, 1, u"from the history", 1, 0));
  EXPECT_FALSE(store_.Add(a_folder, 0, 1, u"cannot be copied", 1, 0));
  EXPECT_EQ(ReadOrder(), before);
  // The order file, "LastDel" and the one entry: the copy that failed left no folder.
  const std::filesystem::directory_iterator listing(ToNativePath(root_));
  EXPECT_EQ(std::distance(begin(listing), end(listing)), 3);
}

TEST_F(PicHistoryStoreTest, DeleteKeepsTheEntryAsLastDeleted) {
  AddLocal(3, 100);
  const std::u16string deleted_folder = FolderOf(0);
  const std::string before = ReadOrder();
  store_.Delete(0);

  EXPECT_FALSE(platform::FileExists(deleted_folder));
  const std::string after = ReadOrder();
  EXPECT_EQ(Slot(after, 0), Slot(before, 1));
  EXPECT_EQ(Slot(after, 1), Slot(before, 2));
  // The cleared slot keeps the arrangement and interval of the entry that was there.
  EXPECT_EQ(Slot(after, 2), RecordBytes({.repeatType = 2, .interval = 100}));
  EXPECT_EQ(store_.Count(), 2);

  // The saved record is the deleted one with only its folder changed, to the place where its files
  // now are.
  const std::u16string last_folder = root_ + u"\\LastDel";
  EXPECT_EQ(
      platform::ReadFile(last_folder + u"\\lastdelFile"),
      RecordBytes(
          {.folder = last_folder, .name = u"2", .repeatType = 2, .interval = 102, .used = 1}));
  const auto last = store_.GetLastDeleted();
  EXPECT_EQ(last.record.name, u"2");
  EXPECT_THAT(last.pictures, ElementsAre(last_folder + u"\\0.png"));
  EXPECT_THAT(last.thumbnails, ElementsAre(last_folder + u"\\0%Thumb%.jpg"));

  // Free slots and positions beyond the history change nothing.
  store_.Delete(5);
  store_.Delete(20);
  EXPECT_EQ(ReadOrder(), after);
}

TEST_F(PicHistoryStoreTest, TouchesNoFolderOutsideItsRootNorBehindALink) {
  const std::filesystem::path outside = WriteHomeFile("precious/keep.jpg", "x").parent_path();
  // The way from the root to the outside folder climbs through "..". Joined to the root it still
  // begins with the root's own text, so comparing prefixes would not be enough to see that it
  // leads out.
  std::u16string climbing = std::filesystem::relative(outside, ToNativePath(root_)).u16string();
  std::ranges::replace(climbing, u'/', u'\\');
  const std::u16string linked = root_ + u"\\777";
  std::filesystem::create_directory_symlink(outside, ToNativePath(linked));

  std::string order = RecordBytes({.id = 5, .folder = outside.u16string(), .used = 1}) +
                      RecordBytes({.id = 6, .folder = root_ + u"\\" + climbing, .used = 1}) +
                      RecordBytes({.id = 7, .folder = linked, .used = 1});
  for (int i = 3; i < 20; ++i) order += RecordBytes({});
  ASSERT_TRUE(platform::ReplaceFile(root_ + u"\\HistoryOrder", order));

  // The link itself moves into "LastDel" and is removed by the next deletion.
  store_.Delete(2);
  // Going from the highest slot down leaves the remaining records at their positions.
  store_.Delete(1);
  store_.Delete(0);
  EXPECT_TRUE(exists(outside / "keep.jpg"));
  EXPECT_EQ(store_.Count(), 0);

  // Nineteen entries and a climbing record in slot 19 fill the history, so the next Add must evict
  // that record. It leaves the order file, but the folder it points to stays.
  AddLocal(19);
  ASSERT_TRUE(platform::ReplaceFile(
      root_ + u"\\HistoryOrder", ReadOrder().substr(0, 19 * kRecordSize) +
                                     RecordBytes({.folder = root_ + u"\\" + climbing, .used = 1})));
  AddLocal(1);
  EXPECT_TRUE(exists(outside / "keep.jpg"));
  EXPECT_EQ(store_.Count(), 20);
}

TEST_F(PicHistoryStoreTest, PassesOverDamagedRecordsAndKeepsEverySoundOne) {
  AddLocal(20);
  const std::vector<std::u16string> folders = {FolderOf(0), FolderOf(3), FolderOf(4), FolderOf(19)};
  std::string order = ReadOrder();
  // The second record's name runs to the end of its field without a terminator; the third is
  // neither used nor free.
  for (size_t at = 532; at < 1054; at += 2) order[kRecordSize + at] = 'x';
  // The loop above filled (1054 - 532) / 2 = 261 units; their high bytes were already zero, so
  // each reads as a plain "x".
  order[2 * kRecordSize + 1064] = 7;
  ASSERT_TRUE(platform::ReplaceFile(root_ + u"\\HistoryOrder", order));

  EXPECT_EQ(store_.Count(), 18);
  // Slot by slot the names ran from "19" down to "0". With "18" and "17" passed over, "16" moves
  // up to slot 1, "15" to slot 2 and "0" from slot 19 to 17.
  for (const auto& [slot, name] : {std::pair{0, u"19"}, {1, u"16"}, {2, u"15"}, {17, u"0"}}) {
    EXPECT_EQ(store_.GetEntryThumbs(slot)->record.name, name) << slot;
  }
  AddLocal(1);
  EXPECT_EQ(store_.Count(), 19);
  EXPECT_EQ(store_.GetEntryThumbs(18)->record.name, u"0");
  for (const std::u16string& folder : folders) {
    EXPECT_TRUE(platform::FileExists(folder)) << ToNativePath(folder);
  }
}

TEST_F(PicHistoryStoreTest, AShortFileGivesTheRecordsItHoldsWhole) {
  AddLocal(3);
  const std::string order = ReadOrder();
  // The file ends 500 bytes into the third record, inside its folder field, and that record is
  // ignored entirely.
  ASSERT_TRUE(platform::ReplaceFile(
      root_ + u"\\HistoryOrder", Slot(order, 0) + Slot(order, 1) + Slot(order, 2).substr(0, 500)));
  EXPECT_EQ(store_.Count(), 2);
  EXPECT_EQ(store_.GetEntryThumbs(1)->record.name, u"1");
  EXPECT_FALSE(store_.GetEntryThumbs(2));
}

TEST_F(PicHistoryStoreTest, MovesOnlyUsedSlotsToTheFront) {
  AddLocal(3);
  const std::string before = ReadOrder();
  store_.MoveToFront(5);
  store_.MoveToFront(0);
  store_.MoveToFront(25);
  EXPECT_EQ(ReadOrder(), before);
  EXPECT_EQ(store_.Count(), 3);

  // The slots before it move down by one, so 0, 1, 2 becomes 2, 0, 1, and the common file follows
  // the new front.
  store_.MoveToFront(2);
  const std::string after = ReadOrder();
  EXPECT_EQ(Slot(after, 0), Slot(before, 2));
  EXPECT_EQ(Slot(after, 1), Slot(before, 0));
  EXPECT_EQ(Slot(after, 2), Slot(before, 1));
  EXPECT_EQ(platform::ReadFile(store_.common_file()), Slot(before, 2));
}

TEST_F(PicHistoryStoreTest, ListingAnEmptyEntryRemovesIt) {
  AddLocal(3);
  const std::string before = ReadOrder();
  const std::u16string middle = FolderOf(1);
  // The folder itself stays; having no pictures in it is enough to remove the entry.
  for (const auto& file : platform::ListFiles(middle)) platform::DeleteFile(file);

  EXPECT_FALSE(store_.GetEntryPictures(1));
  const std::string after = ReadOrder();
  EXPECT_EQ(Slot(after, 1), Slot(before, 2));
  // The slot freed at the end is all zeros, unlike the free slots Init writes, which carry 1, 1
  // and 900.
  EXPECT_EQ(Slot(after, 19), std::string(kRecordSize, '\0'));
  EXPECT_EQ(store_.Count(), 2);
}

TEST_F(PicHistoryStoreTest, AnotherStoreSeesTheSameHistory) {
  AddLocal(2);
  PicHistoryStore other;
  other.Init(root_);
  EXPECT_EQ(other.Count(), 2);
  EXPECT_EQ(other.GetCurrent().record->name, u"1");
  EXPECT_THAT(other.GetCurrent().pictures, SizeIs(1));
  // A store that was never given a root answers like an empty history.
  PicHistoryStore unattached;
  EXPECT_EQ(unattached.Count(), 0);
  EXPECT_THAT(unattached.GetCurrent().pictures, IsEmpty());
}

}  // namespace
}  // namespace velmo
