#include "webapp/script/json_param.h"

#include <gtest/gtest.h>

#include "tests/webapp/script/page_fakes.h"
#include "webapp/script/json_callback.h"
#include "webapp/script/result_json.h"

namespace velmo {
namespace {

using platform::Json;

DispId Resolve(Dispatch& object, std::u16string_view name) {
  DispId id = -1;
  return Succeeded(object.GetIDsOfNames({&name, 1}, {&id, 1})) ? id : 0;
}

TEST(ResultJson, PutsDataInsideTheResultAfterRet) {
  EXPECT_EQ(Json::Parse(MakeResultJson(kClientEvent, 0, "window.min")).ToCompactString(),
            R"({"type":"client_event","cmd":"window.min","result":{"ret":0},"seq":"none"})");
  EXPECT_EQ(Json::Parse(MakeResultJsonWithData(kClientCallback, 3, "system.setWallpaper",
                                               Json::Object({{"shareRet", 1}}), "17"))
                .ToCompactString(),
            R"({"type":"client_callback","cmd":"system.setWallpaper",)"
            R"("result":{"ret":3,"data":{"shareRet":1}},"seq":"17"})");
}

TEST(JsonParam, AMemberSetTwiceKeepsOnlyTheLatestValue) {
  const RefPtr<JsonParam> param = NewJsonParam();
  param->AddValue(u"state", u"retry");
  param->AddValue(u"state", u"change");
  const Variant object = RefPtr<Dispatch>(param->AsDispatch());
  EXPECT_EQ(test::ReadText(object, u"state"), u"change");
  platform::TypeInfo info;
  param->GetTypeInfo(info);
  EXPECT_EQ(info.members.size(), 1u);
}

TEST(JsonParam, NestsOtherParams) {
  const RefPtr<JsonParam> outer = NewJsonParam();
  const RefPtr<JsonParam> inner = NewJsonParam();
  inner->AddValue(u"width", int32_t(5));
  EXPECT_EQ(outer->AddObject(u"size", inner.get()), kOk);
  EXPECT_EQ(outer->AddObject(u"none", nullptr), kOkFalse);
  const Variant size = test::ReadMember(RefPtr<Dispatch>(outer->AsDispatch()), u"size");
  EXPECT_EQ(test::ReadMember(size, u"width"), Variant(int32_t(5)));
}

TEST(JsonArrayParam, ResolvesIndexesBelowItsLength) {
  const RefPtr<JsonArrayParam> array = NewJsonArrayParam();
  EXPECT_EQ(Resolve(*array, u"length"), 0) << "no length before the first element";
  std::vector<RefPtr<JsonParam>> items;
  for (int i = 0; i < 3; ++i) {
    items.push_back(NewJsonParam());
    items.back()->AddValue(u"n", int32_t(i));
    array->AddElement(items.back()->AsDispatch());
  }
  array->AddElement(nullptr);
  EXPECT_EQ(Resolve(*array, u"0"), 8192);
  EXPECT_EQ(Resolve(*array, u"2"), 8194);
  for (const auto* refused : {u"3", u"-1", u"1.5", u"", u"x"})
    EXPECT_EQ(Resolve(*array, refused), 0);

  const Variant object = RefPtr<Dispatch>(array.get());
  EXPECT_EQ(test::ReadMember(object, u"length"), Variant(uint32_t(3)));
  EXPECT_EQ(test::ReadMember(test::ReadMember(object, u"1"), u"n"), Variant(int32_t(1)));
  EXPECT_EQ(array->Invoke(8193, platform::InvokeKind::kPropertyGet, {}, nullptr), kFail);
  Variant out;
  EXPECT_EQ(array->Invoke(8195, platform::InvokeKind::kPropertyGet, {}, &out), kFail);
  platform::TypeInfo info;
  array->GetTypeInfo(info);
  EXPECT_TRUE(info.is_array);
  EXPECT_EQ(info.members.size(), 4u);
}

TEST(JsonCallback, CallsThePageFunctionWithItsOneArgument) {
  const auto function = test::Function();
  const auto callback = NewJsonCallback(function);
  const RefPtr<JsonParam> param = NewJsonParam();
  callback->CallWithParam(param.get());
  callback->CallWithParam(nullptr);
  callback->CallWithText("{\"a\":1}");
  ASSERT_EQ(function->calls.size(), 3u);
  EXPECT_EQ(function->calls[0], std::vector<Variant>{RefPtr<Dispatch>(param->AsDispatch())});
  EXPECT_TRUE(function->calls[1].empty());
  EXPECT_EQ(function->calls[2], std::vector<Variant>{Variant(u"{\"a\":1}")});

  const auto empty = NewJsonCallback(nullptr);
  EXPECT_EQ(empty->CallWithText("x"), kOk);
  EXPECT_TRUE(empty->IsValid());
}

}  // namespace
}  // namespace velmo
