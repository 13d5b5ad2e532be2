#include "webapp/script/arguments.h"

#include <gtest/gtest.h>

#include "tests/webapp/script/page_fakes.h"

namespace velmo {
namespace {

using test::Array;
using test::Object;

struct IntCase {
  Variant member;
  HResult status;
  int32_t value;
};

TEST(Arguments, IntegersComeAsNumbersOrAsDecimalText) {
  for (const auto& [member, status, value] : {
           IntCase{int32_t(7), kOk, 7},
           {u"123", kOk, 123},
           {u"  -42abc", kOk, -42},
           {u"abc", kOk, 0},
           {12.5, kFail, -1},
           {true, kFail, -1},
           {nullptr, kFail, -1},
       }) {
    int32_t read = -1;
    const Variant argument = Object({{u"n", member}});
    EXPECT_EQ(GetArgInt({&argument, 1}, u"n", read), status) << member.index();
    EXPECT_EQ(read, value) << member.index();
  }
}

TEST(Arguments, TruthValuesComeOnlyAsTruthValues) {
  const Variant argument = Object({{u"on", true}, {u"one", int32_t(1)}});
  bool on = false;
  EXPECT_EQ(GetArgBool({&argument, 1}, u"on", on), kOk);
  EXPECT_TRUE(on);
  bool one = false;
  EXPECT_EQ(GetArgBool({&argument, 1}, u"one", one), kFail);
  EXPECT_FALSE(one);
}

TEST(Arguments, MembersAreReadOnlyFromASingleObjectArgument) {
  const Variant object = Object({{u"title", u"t"}});
  const std::vector<std::vector<Variant>> wrong_calls = {
      {}, {object, object}, {u"title"}, {Variant(RefPtr<Dispatch>())}};
  for (const auto& call : wrong_calls) {
    std::u16string title = u"untouched";
    EXPECT_EQ(GetArgString(call, u"title", title), kFail);
    EXPECT_EQ(title, u"untouched");
  }
  std::u16string title;
  EXPECT_EQ(GetArgString({&object, 1}, u"title", title), kOk);
  EXPECT_EQ(title, u"t");
  EXPECT_EQ(GetArgString({&object, 1}, u"missing", title), kFail);
  RefPtr<Dispatch> inner;
  EXPECT_EQ(GetArgObject({&object, 1}, u"title", inner), kFail);
}

TEST(Arguments, AnOptionalTextIsThereWhenEmptyAndAbsentWhenOfAnotherType) {
  const Variant object = Object({{u"empty", u""}, {u"number", int32_t{3}}});
  EXPECT_EQ(GetArgText({&object, 1}, u"empty"), std::u16string());
  EXPECT_EQ(GetArgText({&object, 1}, u"number"), std::nullopt);
  EXPECT_EQ(GetArgText({&object, 1}, u"missing"), std::nullopt);
}

TEST(Arguments, ArraysAreReadByIndexWithTheirOwnTypes) {
  const Variant array = Array({int32_t(4), u"5", Object({})});
  auto* items = std::get<RefPtr<Dispatch>>(array).get();
  EXPECT_EQ(GetArrayLength(items), 3u);
  int32_t number = 0;
  EXPECT_EQ(GetArrayItemInt(items, 0, number), kOk);
  EXPECT_EQ(number, 4);
  EXPECT_EQ(GetArrayItemInt(items, 1, number), kFail) << "no conversion of texts here";
  std::u16string text;
  EXPECT_EQ(GetArrayItemString(items, 1, text), kOk);
  EXPECT_EQ(text, u"5");
  RefPtr<Dispatch> object;
  EXPECT_EQ(GetArrayItemObject(items, 2, object), kOk);
  EXPECT_TRUE(object);
  EXPECT_EQ(GetArrayItemObject(items, 3, object), kFail);
}

TEST(Arguments, ALengthThatIsNoCountReadsAsZero) {
  for (const Variant& length : {Variant(int32_t(-1)), Variant(2.5), Variant(u"3"), Variant()}) {
    const Variant array = Object({{u"length", length}});
    EXPECT_EQ(GetArrayLength(std::get<RefPtr<Dispatch>>(array).get()), 0u);
  }
  EXPECT_EQ(GetArrayLength(nullptr), 0u);
}

TEST(Arguments, PositionalTextsAreCountedFromTheFirst) {
  const std::vector<Variant> call = {u"a", int32_t(1)};
  EXPECT_EQ(GetPositionalString(call, 0), u"a");
  EXPECT_EQ(GetPositionalString(call, 1), std::nullopt);
  EXPECT_EQ(GetPositionalString(call, 2), std::nullopt);
}

TEST(Arguments, APageFunctionIsCalledWithOneArgumentOrNone) {
  const auto function = test::Function();
  const Variant object = Object({});
  EXPECT_EQ(CallScriptFunction(function.get(), std::get<RefPtr<Dispatch>>(object).get()), kOk);
  EXPECT_EQ(CallScriptFunction(function.get(), static_cast<Dispatch*>(nullptr)), kOk);
  EXPECT_EQ(CallScriptFunction(function.get(), std::string_view("τext")), kOk);
  EXPECT_EQ(CallScriptFunction(nullptr, std::string_view("x")), kOk);
  ASSERT_EQ(function->calls.size(), 3u);
  EXPECT_EQ(function->calls[0], std::vector<Variant>{object});
  EXPECT_TRUE(function->calls[1].empty());
  EXPECT_EQ(function->calls[2], std::vector<Variant>{Variant(u"τext")});
}

}  // namespace
}  // namespace velmo
