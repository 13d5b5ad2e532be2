/*
 * Checks file access and the key-value storage on real files in a private home folder. Each test
 * lays out the files, links or pipe it needs, then looks at both the answers and what is left on
 * disk.
 */
#include "platform/base/files.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "platform/base/key_value_storage.h"
#include "tests/support/private_home.h"

namespace velmo::platform {
namespace {

using test::GetHome;
using test::WriteHomeFile;

TEST(Files, TakeEitherSeparator) {
  WriteHomeFile("图片/a/b.txt", "content");
  EXPECT_EQ(ReadFile(FromNativePath(GetHome().native()) + u"\\图片/a\\b.txt"), "content");
}

// Opening a pipe that has no writer would normally block, so a reader that did not look at the
// kind of file first could hang here.
TEST(Files, ReadNothingButRegularFiles) {
  const auto pipe = GetHome() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(ReadFile(pipe.u16string()));
  // Passed on as a C string, this path would end at the zero and name the existing file "secret",
  // whatever extension was checked.
  EXPECT_FALSE(ReadFile(WriteHomeFile("secret", "x").u16string() + u'\0' + u".jpg"));
}

// The list must hold the one real file and neither link, and deleting the tree must leave the
// target of the links in place.
TEST(Files, ListAndDeleteWithoutFollowingLinks) {
  const auto outside = WriteHomeFile("outside/kept", "x");
  const auto inside = WriteHomeFile("tree/sub/file", "x");
  create_directory_symlink(outside.parent_path(), GetHome() / "tree/folder-link");
  create_symlink(outside, GetHome() / "tree/file-link");

  const std::u16string tree = (GetHome() / "tree").u16string();
  EXPECT_THAT(ListFiles(tree), testing::ElementsAre(FromNativePath(inside.native())));
  EXPECT_TRUE(DeleteFolder(tree));
  EXPECT_FALSE(FileExists(tree));
  EXPECT_TRUE(exists(outside));
}

TEST(KeyValueStorage, KeepsValuesAndSurvivesADamagedFile) {
  const std::string path = WriteHomeFile("webapp.dat", "\xFF rubbish");
  // The storage is opened anew for each write, so the second must keep what the first one stored.
  SetDword(*OpenKeyValueStorage(path), "First", 0xFFFFFFFF);
  SetDword(*OpenKeyValueStorage(path), "Second", 0);

  const StorageHandle storage = OpenKeyValueStorage(path);
  for (const auto& [key, expected] :
       {std::pair{"First", 0xFFFFFFFFu}, {"Second", 0u}, {"Absent", 5u}}) {
    // 5 stands for "left alone": the stored 0 must replace it, while the absent key must not touch
    // it.
    uint32_t value = 5;
    GetDword(*storage, key, value);
    EXPECT_EQ(value, expected) << key;
  }
}

TEST(KeyValueStorage, DoesNotOpenWhereItCouldNotWrite) {
  // In turn: a folder that does not exist, a path that is itself a folder, and a bare name without
  // a folder.
  EXPECT_FALSE(OpenKeyValueStorage((GetHome() / "missing/webapp.dat").native()));
  EXPECT_FALSE(OpenKeyValueStorage(GetHome().native()));
  EXPECT_FALSE(OpenKeyValueStorage("webapp.dat"));
}

}  // namespace
}  // namespace velmo::platform
