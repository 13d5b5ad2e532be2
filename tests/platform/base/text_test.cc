/*
 * Checks the conversions between UTF-8 and UTF-16, the reading of decimal numbers, the cutting of
 * text and the JSON reader. Most cases are damaged or borderline input, which must give a defined
 * result and not an error.
 */
#include "platform/base/text.h"

#include <gtest/gtest.h>

#include "platform/base/json.h"

namespace velmo::platform {
namespace {

using namespace std::string_literals;

TEST(Text, ConvertsEveryPlaneAndZeroUnitsBothWays) {
  const std::string narrow = "aé你\0😀"s;
  const std::u16string wide = u"aé你\0😀"s;
  EXPECT_EQ(Utf8ToWide(narrow), wide);
  EXPECT_EQ(WideToUtf8(wide), narrow);
}

TEST(Text, ReplacesOnlyTheDamagedPart) {
  // The stray FF gives one replacement character, and the cut-off sequence E4 BD gives one for
  // each of its two bytes.
  EXPECT_EQ(Utf8ToWide("a\xFF-\xE4\xBD"), u"a\uFFFD-\uFFFD\uFFFD");
  EXPECT_EQ(WideToUtf8(u"a\xD83D-\xDE00"), "a\uFFFD-\uFFFD");
}

TEST(Text, ReadsLeadingDecimalDigits) {
  for (const auto& [text, value] : {std::pair{u" \t+12ab", 12},
                                    {u"-7", -7},
                                    {u"x1", 0},
                                    {u"", 0},
                                    {u"- 1", 0},
                                    {u"4294967295", -1}}) {
    // 4294967295 fills all 32 bits, so it reads as -1 once it is cast to a signed number.
    EXPECT_EQ(static_cast<int32_t>(ParseDecimal(text)), value) << WideToUtf8(text);
  }
}

TEST(Text, IsNeverCutInsideACharacter) {
  // The emoji takes units 1 and 2, so a limit of 2 would split it and the cut falls back to 1; a
  // limit of 3 holds it whole.
  EXPECT_EQ(CutText(u"a😀b", 2), u"a");
  EXPECT_EQ(CutText(u"a😀b", 3), u"a😀");
}

TEST(Json, ParsesOnlyWholeValues) {
  EXPECT_EQ(Json::Parse(" 12").AsInteger(), 12);
  EXPECT_EQ(Json::Parse("{\"a\":[1,\"2\",{}]}\n").Get("a").GetItems().size(), 3);
  for (const char* text : {"", "{\"a\":1", "{} x", "<html>"})
    EXPECT_FALSE(Json::Parse(text)) << text;
}

TEST(Json, ReadsOtherTypesAsNothing) {
  const Json value = Json::Parse(R"({"digits":"42","word":"x","list":[1]})");
  EXPECT_EQ(value.Get("digits").AsInteger(), 42);
  EXPECT_FALSE(value.Get("word").AsInteger());
  EXPECT_FALSE(value.Get("list").AsString());
  // A lookup in something that is not an object, or in a missing value, gives an empty value
  // again, so lookups can be chained without checks.
  EXPECT_FALSE(value.Get("list").Get("missing").Get("deeper").AsInteger());
  EXPECT_TRUE(value.GetItems().empty());
}

}  // namespace
}  // namespace velmo::platform
