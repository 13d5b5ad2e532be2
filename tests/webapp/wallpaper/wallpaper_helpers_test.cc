#include "webapp/wallpaper/wallpaper_helpers.h"

#include <gtest/gtest.h>

#include "tests/support/private_home.h"

namespace velmo {
namespace {

using namespace std::literals;

TEST(WallpaperHelpers, EncodeBase64AsTheStandardSays) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\x00"sv, "+/8A"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(Base64Encode(bytes), text);
  }
}

TEST(WallpaperHelpers, EncodeWholeFilesOrNothing) {
  EXPECT_EQ(FileToBase64(test::WriteHomeFile("a.bin", "foobar").u16string()), "Zm9vYmFy");
  EXPECT_EQ(FileToBase64(test::WriteHomeFile("empty", "").u16string()), "");
  EXPECT_EQ(FileToBase64(u"/nowhere/missing.jpg"), "");
  EXPECT_EQ(FileToBase64(test::GetHome().u16string()), "");
}

TEST(WallpaperHelpers, ConvertCodePage936) {
  EXPECT_EQ(WideToGbk(u"中文 ok"), "\xD6\xD0\xCE\xC4 ok");
  EXPECT_EQ(GbkToWide("\xD6\xD0\xCE\xC4 ok"), u"中文 ok");
  EXPECT_EQ(WideToGbk(u""), "");
  EXPECT_EQ(GbkToWide(""), u"");
  EXPECT_EQ(GbkToWide("\xFF\xFF"), u"");
  EXPECT_EQ(UintToString(4294967295u), "4294967295");
  EXPECT_EQ(UintToString(0), "0");
}

}  // namespace
}  // namespace velmo
