/*
 * Checks that ParseStandardJson accepts strict JSON only, giving a value that tests false for
 * anything else, and that it limits nesting.
 */
#include "webapp/wallpaper/standard_json.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

TEST(StandardJson, ReadsWhatTheStandardWrites) {
  const platform::Json value = ParseStandardJson(
      " {\"id\":-0.5e+3,\"ids\":\"[7,8]\",\"name\":\"海\\u6d77\\n\",\"x\":[true,false,null,{}]}"
      "\r\n");
  EXPECT_EQ(value.Get("ids").AsString(), "[7,8]");
  EXPECT_EQ(value.Get("name").AsString(), "海海\n");
  EXPECT_EQ(ParseStandardJson("0").AsInteger(), 0);
}

TEST(StandardJson, RefusesWhatJsonCWouldLetThrough) {
  // The last byte cases are broken UTF-8: FF never occurs, C0 AF is an overlong "/", ED A0 80 is a
  // surrogate, and E6 B5 is 海 without its last byte.
  for (const char* text : {"",
                           " ",
                           "{\"id\":0,}",
                           "[1,]",
                           "[,1]",
                           "{'id':0}",
                           "{id:0}",
                           "NaN",
                           "Infinity",
                           "1.",
                           "01",
                           "+1",
                           ".5",
                           "1e",
                           "-",
                           "\"a\tb\"",
                           "\"\\x41\"",
                           "\"\\u12\"",
                           "tRue",
                           "nul",
                           "{\"a\" 1}",
                           "{\"a\":1}{}",
                           "{} x",
                           "/* c */{}",
                           "\"\xFF\"",
                           "\"\xC0\xAF\"",
                           "\"\xED\xA0\x80\"",
                           "\"\xE6\xB5\"",
                           "{\"a\":1"}) {
    EXPECT_FALSE(ParseStandardJson(text)) << text;
  }
  // The explicit length 4 keeps the NUL in the input, which must not count as its end.
  EXPECT_FALSE(ParseStandardJson(std::string("[1]\0", 4)));
}

TEST(StandardJson, StopsAtJsonCsDepth) {
  // 32 levels still pass; the huge input must be refused without exhausting the stack.
  EXPECT_TRUE(ParseStandardJson(std::string(32, '[') + std::string(32, ']')));
  EXPECT_FALSE(ParseStandardJson(std::string(100000, '[') + std::string(100000, ']')));
}

}  // namespace
}  // namespace velmo
