#include "webapp/script/objects/velmo_obj.h"

#include <gtest/gtest.h>

#include "tests/webapp/script/script_page.h"

namespace velmo {
namespace {

using test::Function;
using test::Object;

TEST(VelmoObj, SetEventTakesTheLastTwoArgumentsAndNeedsNoKey) {
  test::ScriptPage page(200002001);
  const auto function = Function();
  EXPECT_EQ(page.Call(u"velmo.setEvent", {RefPtr<Dispatch>(function)}).status, kInvalidArgument);
  EXPECT_EQ(page.Call(u"velmo.setEvent", {u"a", RefPtr<Dispatch>(function)}).value, Variant(true));
  EXPECT_EQ(page.Call(u"velmo.setEvent", {int32_t(1), u"b", RefPtr<Dispatch>(function)}).status,
            kOk);
  EXPECT_EQ(page.Call(u"velmo.setEvent", {u"c", u"d"}).status, kFail);
  EXPECT_EQ(page.Call(u"velmo.setEvent", {int32_t(1), RefPtr<Dispatch>(function)}).status, kFail);
}

TEST(VelmoObj, SubscriptionsNeedTheKey) {
  test::ScriptPage page(200002001);
  const Variant name = Object({{u"eventName", u"window.min"}});
  EXPECT_EQ(page.Call(u"velmo.addEvent", {name}).status, kNotImplemented);
  page.run_info().accessKey = u"0123456789";
  EXPECT_EQ(page.CallWithKey(u"velmo.addEvent", {name}).value, Variant(true));
  EXPECT_EQ(page.CallWithKey(u"velmo.addEvent").status, kInvalidArgument);
  EXPECT_EQ(page.CallWithKey(u"velmo.removeEvent", {Object({})}).value, Variant(false));
  EXPECT_EQ(page.CallWithKey(u"velmo.removeEvent", {name}).value, Variant(true));
}

TEST(VelmoObj, PostMessageWantsTwoTexts) {
  test::ScriptPage page(200002001);
  EXPECT_EQ(page.Call(u"velmo.postMessage", {u"data"}).status, kInvalidArgument);
  EXPECT_EQ(page.Call(u"velmo.postMessage", {u"data", int32_t(1)}).status, kInvalidArgument);
  EXPECT_EQ(page.Call(u"velmo.postMessage", {Object({}), u"*"}).status, kInvalidArgument);
  EXPECT_EQ(page.Call(u"velmo.postMessage", {u"data", u"*"}).value, Variant(true));
}

}  // namespace
}  // namespace velmo
