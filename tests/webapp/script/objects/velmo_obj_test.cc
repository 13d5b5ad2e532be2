/*
 * Covers the velmo object at the root of the script tree: how its event and message methods check
 * their arguments, and which child objects exist for which app. The last test builds the tree over
 * a registry that knows only the window's record, to show what is left out and how methods fail
 * without their modules.
 */
#include "webapp/script/objects/velmo_obj.h"

#include <gtest/gtest.h>

#include "tests/webapp/script/script_page.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/modules/app_run_info_impl.h"

namespace velmo {
namespace {

using test::Function;
using test::Object;

TEST(VelmoObj, SetEventTakesTheLastTwoArgumentsAndNeedsNoKey) {
  test::ScriptPage page(200002001);
  const auto function = Function();
  // The function is passed as RefPtr<Dispatch>, the form in which a Variant holds objects.
  EXPECT_EQ(page.Call(u"velmo.setEvent", {RefPtr<Dispatch>(function)}).status, kInvalidArgument);
  EXPECT_EQ(page.Call(u"velmo.setEvent", {u"a", RefPtr<Dispatch>(function)}).value, Variant(true));
  // The name and the function are counted from the end, so the leading number is passed over and b
  // is the name.
  EXPECT_EQ(page.Call(u"velmo.setEvent", {int32_t(1), u"b", RefPtr<Dispatch>(function)}).status,
            kOk);
  // Enough arguments but of the wrong kind give kFail, whereas too few give kInvalidArgument.
  EXPECT_EQ(page.Call(u"velmo.setEvent", {u"c", u"d"}).status, kFail);
  EXPECT_EQ(page.Call(u"velmo.setEvent", {int32_t(1), RefPtr<Dispatch>(function)}).status, kFail);
}

TEST(VelmoObj, SubscriptionsNeedTheKey) {
  test::ScriptPage page(200002001);
  const Variant name = Object({{u"eventName", u"window.min"}});
  EXPECT_EQ(page.Call(u"velmo.addEvent", {name}).status, kNotImplemented);
  page.run_info().accessKey = u"0123456789";
  EXPECT_EQ(page.CallWithKey(u"velmo.addEvent", {name}).value, Variant(true));
  // Here the key passes the gate and is removed, so it is the method itself that complains about
  // its empty list. Without the key the gate answers first, with kNotImplemented.
  EXPECT_EQ(page.CallWithKey(u"velmo.addEvent").status, kInvalidArgument);
  // A missing event name is not an error for removeEvent; it answers false.
  EXPECT_EQ(page.CallWithKey(u"velmo.removeEvent", {Object({})}).value, Variant(false));
  EXPECT_EQ(page.CallWithKey(u"velmo.removeEvent", {name}).value, Variant(true));
}

TEST(VelmoObj, PostMessageWantsTwoTexts) {
  test::ScriptPage page(200002001);
  EXPECT_EQ(page.Call(u"velmo.postMessage", {u"data"}).status, kInvalidArgument);
  EXPECT_EQ(page.Call(u"velmo.postMessage", {u"data", int32_t(1)}).status, kInvalidArgument);
  // An object is refused as data: it is not turned into text on the way.
  EXPECT_EQ(page.Call(u"velmo.postMessage", {Object({}), u"*"}).status, kInvalidArgument);
  EXPECT_EQ(page.Call(u"velmo.postMessage", {u"data", u"*"}).value, Variant(true));
}

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

// Gives the ID of a name, or 0 when the object does not know it, so a test can compare one number.
DispId Resolve(Dispatch& object, std::u16string_view name) {
  DispId id = -1;
  return Succeeded(object.GetIDsOfNames({&name, 1}, {&id, 1})) ? id : 0;
}

TEST(VelmoTree, OnlyTheAppStoreAndThePersonalCentreSeeTheAppManager) {
  for (const auto& [app_id, present] :
       {std::pair{kAppStoreId, true}, {kPersonalCenterId, true}, {200002001u, false}}) {
    // A fresh page per app, since the app's ID decides whether the tree has an app manager.
    test::ScriptPage page(app_id);
    EXPECT_EQ(test::ReadPath(&page.external(), u"velmo.appmanager").status, present ? kOk : kFail);
    EXPECT_EQ(test::ReadPath(&page.external(), u"velmo.window").status, kOk);
    EXPECT_EQ(test::ReadPath(&page.external(), u"velmo.perform").status, kOk);
  }
}

// A registry with nothing but the window's record.
class BareRegistry final : public BrowserService {
 public:
  explicit BareRegistry(RunInfo& run_info) : app_info_(&run_info) {}
  BizModuleBase* GetObject(std::u16string_view name) override {
    // Null for every other name is how the tree learns that a module is absent. The record stays
    // owned by the registry.
    return name == AppRunInfo::kName ? &app_info_ : nullptr;
  }
  bool AddObject(std::u16string_view, BizModuleBase*) override { return false; }
  IVLBrowser* GetBrowser() override { return nullptr; }
  void SetBrowser(IVLBrowser*) override {}
  // The array form matches buffers that were made with new[].
  void FreeBuffer(char16_t* buffer) override { delete[] buffer; }
  bool ClearPageEventSink() override { return false; }
  ModuleHost& GetHost() override { return host_; }
  void Shutdown() override {}

 private:
  AppRunInfoImpl app_info_;
  test::RecordingModuleHost host_;
};

TEST(VelmoTree, WithoutAWindowModuleThereIsNoWindowObject) {
  RunInfo run_info;
  // The store's ID lets calls through without a key and gives the tree its app manager. With an
  // ordinary app the gate would answer kNotImplemented before a keyed method could show how it
  // fails.
  run_info.appId = kAppStoreId;
  // The record and the registry are declared before the tree, which is given pointers to both, so
  // they outlive it.
  BareRegistry registry(run_info);
  const auto external = platform::MakeRef<WebExternal>(&run_info);
  external->SetContext(&registry);
  external->Init();
  const test::CallResult velmo = test::ReadPath(external.get(), u"velmo");
  ASSERT_EQ(velmo.status, kOk);
  // The reference is good as long as the result above, which holds the object, is alive.
  auto& object = *std::get<RefPtr<Dispatch>>(velmo.value);
  EXPECT_EQ(Resolve(object, u"window"), 0);
  EXPECT_EQ(Resolve(object, u"system"), 4096);
  EXPECT_EQ(Resolve(object, u"setEvent"), 4100);
  // Without their modules the methods fail rather than crash.
  EXPECT_EQ(test::CallPath(external.get(), u"velmo.system.getVersion").status, kFail);
  EXPECT_EQ(test::CallPath(external.get(), u"velmo.setEvent", {u"a", test::Object({})}).status,
            kFail);
  EXPECT_EQ(test::CallPath(external.get(), u"velmo.app.getStartInfo").status, kFail);
  EXPECT_EQ(
      test::CallPath(external.get(), u"velmo.perform.enable", {test::Object({{u"type", u"x"}})})
          .status,
      kFail);
  EXPECT_EQ(test::CallPath(external.get(), u"velmo.appmanager.runApp",
                           {test::Object({{u"appID", int32_t(3)}})})
                .status,
            kFail);
}

}  // namespace
}  // namespace velmo
