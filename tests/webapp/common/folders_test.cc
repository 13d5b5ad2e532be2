/*
 * Checks the text of the program folder's path, and that asking for a data folder creates it below
 * the user's home or gives empty text when that fails.
 */
#include "webapp/common/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/files.h"
#include "tests/support/private_home.h"

namespace velmo {
namespace {

TEST(Folders, TheProgramFolderIsNormalised) {
  // Slashes become backslashes and the result ends in one. A double slash shrinks to a single
  // separator, while the three backslashes before c shrink to two.
  setenv("VelmoBinPath", "x:/a//b\\\\\\c", /*overwrite=*/true);
  EXPECT_EQ(GetBinPath(), u"x:\\a\\b\\\\c\\");
  unsetenv("VelmoBinPath");
  EXPECT_EQ(GetBinPath(), u"\\");
}

TEST(Folders, DataFoldersAreCreatedInTheUsersOwn) {
  const std::u16string home = platform::FromNativePath(test::GetHome().native());
  for (const auto& [folder, expected] : {
           std::pair{GetAccountDataFolder(123456), u"\\Documents\\Korvane Files\\Velmo\\123456\\"},
           {GetAllUsersDataFolder(), u"\\Documents\\Korvane Files\\Velmo\\All Users\\"},
           {GetVelmoTempFolder(), u"\\.local\\share\\Korvane\\Velmo\\Temp"},
       }) {
    EXPECT_EQ(folder, home + expected);
    EXPECT_TRUE(platform::FileExists(folder));
  }
}

TEST(Folders, NothingIsCreatedElsewhereWhenAParentCannotBe) {
  // A plain file takes the place of a shared parent folder, so neither folder below it can be
  // made.
  test::WriteHomeFile("Documents/Korvane Files", "a file in the way");
  EXPECT_EQ(GetAccountDataFolder(123456), u"");
  EXPECT_EQ(GetAllUsersDataFolder(), u"");
}

}  // namespace
}  // namespace velmo
