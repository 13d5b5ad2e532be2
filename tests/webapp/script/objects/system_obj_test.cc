/*
 * Follows a window's access key from its making through sharing to replacement: getKey exchanges a
 * client token for the key, and setKey changes what later calls must present. The key belongs to
 * the run info, while tokens belong to a browser's registry.
 */
#include "webapp/script/objects/system_obj.h"

#include <gtest/gtest.h>

#include "tests/webapp/script/script_page.h"
#include "webapp/interfaces/app_run_info.h"

namespace velmo {
namespace {

using test::Object;

uint32_t NewToken(test::ScriptPage& page) {
  return *FindModule<AppRunInfo>(&page.registry())->AddToken(u"");
}

test::CallResult GetKey(test::ScriptPage& page, Variant token) {
  return page.Call(u"velmo.system.getKey", {Object({{u"clientToken", std::move(token)}})});
}

TEST(AccessKey, IsMadeOnceForTheWindowByATokenOfItsOwnBrowser) {
  test::ScriptPage first(200002001);
  // Built over the first page's run info, so the two act as two browsers of one window.
  test::ScriptPage second(200002001, &first.run_info());
  EXPECT_EQ(GetKey(first, int32_t(0)).status, kInvalidArgument);
  EXPECT_EQ(GetKey(first, int32_t(1)).status, kInvalidArgument) << "no token issued yet";
  // A refused request must not create a key as a side effect.
  EXPECT_TRUE(first.run_info().accessKey.empty());

  const uint32_t token = NewToken(first);
  EXPECT_EQ(token, 1u);
  const std::u16string key = test::ReadText(GetKey(first, int32_t(token)).value, u"key");
  EXPECT_EQ(key.size(), 10u);
  EXPECT_EQ(key.find_first_not_of(u"0123456789abcdef"), key.npos);
  // The token works again, this time as text, and gives the same key: it is not used up by the
  // first request.
  EXPECT_EQ(test::ReadText(GetKey(first, std::u16string(u"1")).value, u"key"), key);
  EXPECT_EQ(NewToken(second), 1u) << "tokens are counted per browser";
  // The second browser's own token leads to the key that the first one made, not to a new one.
  EXPECT_EQ(test::ReadText(GetKey(second, int32_t(1)).value, u"key"), key);
  EXPECT_EQ(
      first.Call(u"velmo.system.getKey", {Object({{u"clientToken", int32_t(1)}})}, false).status,
      kOk);
}

TEST(AccessKey, KeysDifferBetweenWindows) {
  test::ScriptPage first(200002001);
  test::ScriptPage second(200002002);
  EXPECT_NE(first.ObtainKey(), second.ObtainKey());
}

TEST(AccessKey, SetKeyReplacesItForEveryLaterCall) {
  test::ScriptPage page(200002001);
  const std::u16string made = page.ObtainKey();
  const Variant event = Object({{u"eventName", u"window.min"}});
  EXPECT_EQ(page.Call(u"velmo.system.setKey", {Object({{u"key", int32_t(5)}})}).status,
            kInvalidArgument);
  EXPECT_EQ(page.Call(u"velmo.system.setKey", {Object({{u"key", u"mine"}})}).status, kOk);
  // The old key stops working at once, even though this page obtained it properly.
  EXPECT_EQ(page.Call(u"velmo.addEvent", {made, event}).status, kNotImplemented);
  EXPECT_EQ(page.Call(u"velmo.addEvent", {u"mine", event}).status, kOk);
  // getKey hands out the key that was set instead of making another.
  EXPECT_EQ(page.ObtainKey(), u"mine");
  page.Call(u"velmo.system.setKey", {Object({{u"key", u""}})});
  EXPECT_EQ(page.Call(u"velmo.addEvent", {u"", event}).status, kNotImplemented);
}

}  // namespace
}  // namespace velmo
