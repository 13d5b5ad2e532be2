/*
 * Checks how a launch line is split into names and values and how MakeRunInfo turns them into a
 * launch record. The cases set the exact length limit, show which values are decoded, and separate
 * a missing start time from an unreadable one.
 */
#include "webapp/launch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/clock.h"

namespace velmo {
namespace {

TEST(LaunchQuery, SplitsAtAmpersandsAndTheFirstEqualsSign) {
  LaunchQuery query;
  // Empty parts are skipped, a repeated name keeps its last value, and an empty name is allowed. A
  // part without an equals sign ends the parse, so c is never stored.
  ASSERT_TRUE(query.Parse(u"&a=1&&b=x=y&a=2&=empty&stop&c=3"));
  EXPECT_EQ(query.Get(u"a"), u"2");
  EXPECT_EQ(query.Get(u"b"), u"x=y");
  EXPECT_EQ(query.Get(u""), u"empty");
  EXPECT_EQ(query.Get(u"c"), u"");
}

TEST(LaunchQuery, IgnoresALineThatIsTooLong) {
  LaunchQuery query;
  std::u16string line = u"a=1&";
  // 1023 characters are still accepted, and one more is refused. The refusal also drops what the
  // first parse had stored.
  line.resize(1023, u'&');
  EXPECT_TRUE(query.Parse(line.c_str()));
  EXPECT_FALSE(query.Parse((line + u'&').c_str()));
  EXPECT_EQ(query.Get(u"a"), u"");
}

TEST(Launch, FillsTheRecordFromTheLine) {
  // A number is read up to its first other character, so 12ab gives 12. The push parameter is
  // decoded and the store parameter is not. The start time does not fit in 32 bits.
  const auto run = MakeRunInfo(7, 3,
                               u"velmo_classid=-5&velmo_appid=12ab&velmo_appstoreparam=a%20b&"
                               u"pushParam=%E4%BD%A0+a%&startSource=preload&startTime=5000000000");
  EXPECT_EQ(run->appId, 7u);
  EXPECT_EQ(run->classId, 3);
  EXPECT_EQ(run->launchClassId, -5);
  EXPECT_EQ(run->targetAppId, 12u);
  EXPECT_EQ(run->appStoreParam, u"a%20b");
  EXPECT_EQ(run->pushParam, u"你 a%");
  EXPECT_EQ(run->startSource, u"preload");
  EXPECT_EQ(run->startTime, 5000000000u);
}

TEST(Launch, RawTextInThePushParameterSurvivesWhole) {
  EXPECT_EQ(MakeRunInfo(7, 3, u"pushParam=Ω≈ç√ é+%E4%BD%A0")->pushParam, u"Ω≈ç√ é 你");
}

TEST(Launch, ALineThatIsTooLongIsIgnoredAndLoggedOnce) {
  std::u16string line = u"velmo_appid=12&";
  line.resize(1024, u'&');
  testing::internal::CaptureStderr();
  const auto run = MakeRunInfo(7, 3, line.c_str());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(run->targetAppId, 0u);
  EXPECT_THAT(log, testing::HasSubstr("1024 characters is too long and was ignored"));
  // One line break means one message.
  EXPECT_EQ(std::ranges::count(log, '\n'), 1);
  testing::internal::CaptureStderr();
  MakeRunInfo(7, 3, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Launch, WithoutAStartTimeTakesThatOfTheProcess) {
  // An unreadable start time gives 0, but an empty or absent one is replaced by the start of the
  // process.
  EXPECT_EQ(MakeRunInfo(7, 3, u"startTime=x")->startTime, 0u);
  for (const char16_t* line :
       {u"startTime=&velmo_classid=", static_cast<const char16_t*>(nullptr)}) {
    const auto run = MakeRunInfo(7, 3, line);
    EXPECT_EQ(run->launchClassId, kDefaultClassId);
    const int64_t age = platform::NowMilliseconds() - static_cast<int64_t>(run->startTime);
    // The start may seem to lie up to two milliseconds after this reading of the clock.
    EXPECT_GE(age, -2);
    EXPECT_LT(age, 60'000);
  }
}

}  // namespace
}  // namespace velmo
