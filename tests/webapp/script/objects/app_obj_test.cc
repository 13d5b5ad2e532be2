/*
 * Exercises the velmo.app and velmo.perform objects through a script page, checking both the
 * answer that script receives and what the host was asked or told to do. The window's key is
 * preset, so the calls pass the gate and the statuses seen are those of the methods themselves.
 */
#include "webapp/script/objects/app_obj.h"

#include <gtest/gtest.h>

#include "tests/webapp/script/script_page.h"
#include "webapp/interfaces/app_run_info.h"

namespace velmo {
namespace {

using test::Array;
using test::Object;

class AppObject : public testing::Test {
 protected:
  // Written straight into the record instead of being asked for with getKey, so no token is used
  // up and the first AddToken of a test gives 1.
  AppObject() { page_.run_info().accessKey = u"0123456789"; }

  test::CallResult Query(Variant token, Variant fields, bool want_result = true) {
    return page_.CallWithKey(
        u"velmo.app.queryInfo",
        {Object({{u"clientToken", std::move(token)}, {u"field", std::move(fields)}})}, want_result);
  }

  test::ScriptPage page_{200002001};
};

TEST_F(AppObject, StartInfoGivesTheTimeAsText) {
  // Too large for a 32-bit integer, whose limit is 2147483647, so the text form is what keeps
  // every digit.
  page_.run_info().startTime = 1767000000123;
  page_.run_info().startSource = u"desktop";
  const test::CallResult start = page_.CallWithKey(u"velmo.app.getStartInfo");
  ASSERT_EQ(start.status, kOk);
  EXPECT_EQ(test::ReadText(start.value, u"startTime"), u"1767000000123");
  EXPECT_EQ(test::ReadText(start.value, u"startSource"), u"desktop");
}

TEST_F(AppObject, QueryInfoAnswersTheTextsItKnows) {
  const uint32_t token = *FindModule<AppRunInfo>(&page_.registry())->AddToken(u"http://a.test/");
  page_.host().SetReply(u"QueryAppInfo", u"2.0");
  // The number among the names is skipped and the repeated name is merged. The URL comes from the
  // token's record, which is why the host hears a single question, for the version.
  const test::CallResult answer =
      Query(std::u16string(u"1"), Array({u"url", int32_t(5), u"version", u"version"}));
  ASSERT_EQ(answer.status, kOk);
  EXPECT_EQ(token, 1u);
  EXPECT_EQ(test::ReadText(answer.value, u"url"), u"http://a.test/");
  EXPECT_EQ(test::ReadText(answer.value, u"version"), u"2.0");
  const auto asked = page_.host().GetCalls(u"QueryAppInfo");
  ASSERT_EQ(asked.size(), 1u) << "a name asked twice is asked once";
  EXPECT_EQ(test::ToHex(asked[0].elements), test::HexOf(200002001u, u"version"));

  // A token nobody issued knows no URL, but the shell still answers for the app.
  const test::CallResult unknown = Query(std::u16string(u"9"), Array({u"url", u"version"}));
  // ReadText gives this mark when the member is absent or is not text.
  EXPECT_EQ(test::ReadText(unknown.value, u"url"), u"<missing>");
  EXPECT_EQ(test::ReadText(unknown.value, u"version"), u"2.0");
}

TEST_F(AppObject, QueryInfoRefusesWhatItCannotRead) {
  const Variant fields = Array({u"url"});
  // The number 1 is refused here although getKey accepts a token in either form.
  EXPECT_EQ(Query(int32_t(1), fields).status, kFail) << "the token must be text";
  EXPECT_EQ(Query(std::u16string(u"1"), Array({})).status, kFail);
  EXPECT_EQ(Query(std::u16string(u"1"), u"url").status, kFail);
  EXPECT_EQ(Query(std::u16string(u"1"), fields, false).status, kInvalidArgument);
  // The same name 33 times is still refused, so the limit applies to the list as given, before
  // repeats are merged.
  std::vector<Variant> many(33, u"version");
  EXPECT_EQ(Query(std::u16string(u"1"), Array(many)).status, kInvalidArgument);
  // The object claims a huge length and has no items. The claim itself must be refused, or reading
  // would go on for two thousand million steps.
  EXPECT_EQ(Query(std::u16string(u"1"), Object({{u"length", int32_t(2000000000)}})).status,
            kInvalidArgument);
  EXPECT_TRUE(page_.host().GetCalls(u"QueryAppInfo").empty());
}

TEST_F(AppObject, PerformSwitchesMonitorsWithTrueTruthValuesOnly) {
  const auto enable = [&](Variant on) {
    return page_.CallWithKey(u"velmo.perform.enable",
                             {Object({{u"type", u"request"}, {u"enable", std::move(on)}})});
  };
  const test::CallResult on = enable(true);
  EXPECT_EQ(on.status, kOkFalse);
  EXPECT_EQ(on.value, Variant(true));
  // The number 1 is not the truth value true, so it switches the monitor off, as the second record
  // below shows.
  EXPECT_EQ(enable(int32_t(1)).value, Variant(false));
  // Without a type the call succeeds but switches nothing, so the host still has just two records.
  EXPECT_EQ(page_.CallWithKey(u"velmo.perform.enable", {Object({})}).status, kOk);
  ASSERT_EQ(page_.module_host.monitors.size(), 2u);
  EXPECT_EQ(page_.module_host.monitors[0], std::pair(std::u16string(u"request"), true));
  EXPECT_EQ(page_.module_host.monitors[1], std::pair(std::u16string(u"request"), false));

  const test::CallResult log =
      page_.CallWithKey(u"velmo.perform.getLog", {Object({{u"type", u"request"}})});
  EXPECT_EQ(log.status, kOk);
  EXPECT_EQ(test::ReadMember(log.value, u"typeId"), Variant(kRequestLogType));
  EXPECT_EQ(page_.CallWithKey(u"velmo.perform.getLog", {Object({})}).status, kOkFalse);
}

}  // namespace
}  // namespace velmo
