#include "webapp/script/dispatch_base.h"

#include <gmock/gmock.h>

#include "tests/webapp/script/page_fakes.h"

namespace velmo {
namespace {

using platform::InterfaceId;
using platform::InvokeKind;
using testing::ElementsAre;

// Notes when it goes, and fails its Init when told to.
class Probe : public DispatchBase {
 public:
  Probe(bool init_succeeds = true, bool* gone = nullptr)
      : init_succeeds_(init_succeeds), gone_(gone) {}
  ~Probe() override {
    if (gone_) *gone_ = true;
  }

  bool Init() override { return init_succeeds_; }

  using DispatchBase::AddChild;
  using DispatchBase::AddMethod;
  using DispatchBase::AddProperty;

 private:
  bool init_succeeds_;
  bool* gone_;
};

DispId Resolve(Dispatch& object, std::u16string_view name) {
  DispId id = -1;
  return Succeeded(object.GetIDsOfNames({&name, 1}, {&id, 1})) ? id : 0;
}

TEST(DispatchBase, NumbersMembersInOrderOfRegistrationWhateverTheirKind) {
  const auto object = platform::MakeRef<Probe>();
  object->AddChild(u"window", platform::MakeRef<Probe>());
  object->AddChild(u"system", platform::MakeRef<Probe>());
  object->AddMethod(u"close", [](Arguments, Variant*) { return kOk; });
  object->AddProperty(u"window", 5);  // Keeps its number.
  EXPECT_EQ(Resolve(*object, u"window"), 4096);
  EXPECT_EQ(Resolve(*object, u"system"), 4097);
  EXPECT_EQ(Resolve(*object, u"close"), 4098);

  platform::TypeInfo info;
  object->GetTypeInfo(info);
  ASSERT_EQ(info.members.size(), 3u);
  EXPECT_FALSE(info.members[1].is_method);
  EXPECT_TRUE(info.members[2].is_method);
}

TEST(DispatchBase, ResolvesOneNameAtATimeAndExactly) {
  const auto object = platform::MakeRef<Probe>();
  object->AddProperty(u"title", u"x");
  const std::u16string_view names[] = {u"title", u"title"};
  DispId ids[2] = {-1, -1};
  EXPECT_EQ(object->GetIDsOfNames(names, ids), kFail);
  EXPECT_THAT(ids, ElementsAre(-1, -1));
  EXPECT_EQ(Resolve(*object, u"Title"), 0);
  EXPECT_EQ(Resolve(*object, u"title"), 4096);
}

TEST(DispatchBase, PropertiesCanBeReadButNeverWritten) {
  const auto object = platform::MakeRef<Probe>();
  object->AddProperty(u"title", u"first");
  Variant value = u"second";
  EXPECT_EQ(object->Invoke(4096, InvokeKind::kPropertyPut, {&value, 1}, nullptr), kFail);
  EXPECT_EQ(object->Invoke(4096, InvokeKind::kPropertyGet, {}, nullptr), kFail);
  EXPECT_EQ(object->Invoke(4096, InvokeKind::kPropertyGet, {}, &value), kOk);
  EXPECT_EQ(value, Variant(u"first"));
  EXPECT_EQ(object->Invoke(4097, InvokeKind::kPropertyGet, {}, &value), kNotImplemented);
  EXPECT_EQ(object->Invoke(4097, InvokeKind::kMethod, {}, &value), kNotImplemented);
}

TEST(DispatchBase, AChildThatFailsItsInitIsDroppedAndLeavesNoNumberBehind) {
  bool gone = false;
  const auto object = platform::MakeRef<Probe>();
  EXPECT_EQ(object->AddChild(u"window", platform::MakeRef<Probe>(false, &gone)), kNotImplemented);
  EXPECT_TRUE(gone);
  object->AddChild(u"system", platform::MakeRef<Probe>());
  EXPECT_EQ(Resolve(*object, u"window"), 0);
  EXPECT_EQ(Resolve(*object, u"system"), 4096);
}

TEST(DispatchBase, AChildIsReadAsAnObjectAndGoesWithTheReset) {
  bool gone = false;
  const auto object = platform::MakeRef<Probe>();
  object->AddChild(u"system", platform::MakeRef<Probe>(true, &gone));
  object->AddMethod(u"close", [](Arguments, Variant*) { return kOk; });
  test::CallResult child = test::ReadPath(object.get(), u"system");
  ASSERT_EQ(child.status, kOk);
  EXPECT_TRUE(std::holds_alternative<RefPtr<Dispatch>>(child.value));

  object->Reset();
  EXPECT_FALSE(gone) << "the page still holds it";
  child.value = {};
  EXPECT_TRUE(gone);
  EXPECT_EQ(Resolve(*object, u"close"), 0);
  // Numbering goes on where it stopped.
  object->AddMethod(u"open", [](Arguments, Variant*) { return kOk; });
  EXPECT_EQ(Resolve(*object, u"open"), 4098);
}

TEST(DispatchBase, AnswersOnlyThePlainInterface) {
  const auto object = platform::MakeRef<Probe>();
  RefPtr<Dispatch> out;
  EXPECT_EQ(object->QueryInterface(InterfaceId::kDispatchEx, &out), platform::kNoInterface);
  EXPECT_EQ(object->QueryInterface(InterfaceId::kDispatch, nullptr), kNullPointer);
  EXPECT_EQ(object->QueryInterface(InterfaceId::kUnknown, &out), kOk);
  EXPECT_EQ(out.get(), object.get());
}

TEST(DispatchBase, AHandlerMayDropTheLastReferenceToItsObject) {
  bool gone = false;
  RefPtr<Probe> object = platform::MakeRef<Probe>(true, &gone);
  object->AddMethod(u"close", [&](Arguments, Variant* result) {
    object = nullptr;
    object = nullptr;
    *result = gone;
    return kOk;
  });
  Probe* raw = object.get();
  Variant result;
  EXPECT_EQ(raw->Invoke(4096, InvokeKind::kMethod, {}, &result), kOk);
  EXPECT_EQ(result, Variant(false)) << "freed while its handler ran";
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace velmo
