/*
 * Checks which script methods a page may call, first on a small object whose handlers record their
 * arguments, then through a whole script page with the calls attributed to a chosen document. A
 * call that the gate refuses comes back as kNotImplemented and leaves no trace in the handler or
 * the host. The gate's idea of who is calling lives in one MethodFilter for the whole process, so
 * the guest tests set it through a scoped guard.
 */
#include "webapp/script/method_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/webapp/script/script_page.h"
#include "webapp/script/dispatch_base.h"

namespace velmo {
namespace {

using test::CallPath;
using test::CallResult;
using test::Object;

// Methods that note the arguments that their handler saw.
class Probe final : public DispatchBase {
 public:
  bool Init() override {
    // Both spellings of unloadPage are registered, so a refusal of the capitalised one comes from
    // the gate and not from a name that the object lacks.
    for (const auto* name : {u"setTitle", u"getVersion", u"unloadPage", u"UnloadPage"}) {
      AddMethod(name, [this](Arguments arguments, Variant*) {
        // The arguments are copied because they are a view of the caller's storage, which is gone
        // once CallPath returns.
        seen.emplace_back(arguments.begin(), arguments.end());
        return kOk;
      });
    }
    return true;
  }

  // One entry per call that reached a handler, in call order and whichever method it was. A
  // refused call adds nothing.
  std::vector<std::vector<Variant>> seen;
};

class CallGate : public testing::Test {
 protected:
  RefPtr<Probe> MakeProbe(test::ScriptPage& page) {
    auto probe = platform::MakeRef<Probe>();
    // The probe gets a pointer to the page's registry, so the tests declare the page first and the
    // probe is let go before it.
    probe->SetContext(&page.registry());
    probe->Init();
    return probe;
  }
};

TEST_F(CallGate, TheAppStoreCallsEveryMethodWithItsArgumentsAsTheyCame) {
  test::ScriptPage page(kAppStoreId);
  const auto probe = MakeProbe(page);
  const Variant title = Object({{u"title", u"t"}});
  // No key was set and none is passed, yet the call runs and its one argument arrives whole:
  // nothing is taken off the front as it is for a keyed call.
  EXPECT_EQ(CallPath(probe.get(), u"setTitle", {title}).status, kOk);
  ASSERT_EQ(probe->seen.size(), 1u);
  EXPECT_EQ(probe->seen[0], std::vector<Variant>{title});
}

TEST_F(CallGate, OtherAppsNeedTheKeyFirstAndTheHandlerNeverSeesIt) {
  test::ScriptPage page(200002001);
  page.run_info().accessKey = u"0a1b2c3d4e";
  const auto probe = MakeProbe(page);
  const Variant title = Object({{u"title", u"t"}});
  struct Case {
    std::vector<Variant> arguments;
    bool runs;
  };
  // The key counts only as an exact text in first place: left out, second, in capitals or replaced
  // by a number, it is refused. The last case shows that the key alone satisfies the gate and
  // leaves the handler an empty list.
  for (const auto& [arguments, runs] : {
           Case{{title}, false},
           {{title, u"0a1b2c3d4e"}, false},
           {{u"0A1B2C3D4E", title}, false},
           {{int32_t(1), title}, false},
           {{u"0a1b2c3d4e", title}, true},
           {{u"0a1b2c3d4e"}, true},
       }) {
    // Cleared every round, so that the size below speaks of this call alone.
    probe->seen.clear();
    const CallResult outcome = CallPath(probe.get(), u"setTitle", arguments);
    EXPECT_EQ(outcome.status, runs ? kOk : kNotImplemented);
    ASSERT_EQ(probe->seen.size(), runs ? 1u : 0u);
    if (runs) {
      EXPECT_EQ(probe->seen[0].size(), arguments.size() - 1);
    }
  }
}

TEST_F(CallGate, AnEmptyKeyOpensNothing) {
  test::ScriptPage page(200002001);
  const auto probe = MakeProbe(page);
  // No key has been issued for this page, and a text passed in its place must not count as a
  // match.
  EXPECT_EQ(CallPath(probe.get(), u"setTitle", {u"", Object({})}).status, kNotImplemented);
  EXPECT_TRUE(probe->seen.empty());
}

TEST_F(CallGate, FreeMethodsNeedNoKeyAndTheListMatchesExactly) {
  test::ScriptPage page(200002001);
  page.run_info().accessKey = u"0a1b2c3d4e";
  const auto probe = MakeProbe(page);
  EXPECT_EQ(CallPath(probe.get(), u"getVersion").status, kOk);
  EXPECT_EQ(CallPath(probe.get(), u"unloadPage", {u"x"}).status, kOk);
  EXPECT_EQ(CallPath(probe.get(), u"UnloadPage").status, kNotImplemented);
  // The refused call left no entry, so entry 1 belongs to unloadPage, whose argument was not
  // mistaken for a key and removed.
  ASSERT_EQ(probe->seen.size(), 2u);
  EXPECT_EQ(probe->seen[1].size(), 1u) << "a free method keeps all its arguments";
}

TEST_F(CallGate, AnObjectWithoutARegistryIsNeverTrusted) {
  // SetContext is left out, so there is no registry to find the window's record in. Keyed methods
  // are then refused, while free ones still run.
  const auto probe = platform::MakeRef<Probe>();
  probe->Init();
  EXPECT_EQ(CallPath(probe.get(), u"setTitle", {u"", Object({})}).status, kNotImplemented);
  EXPECT_EQ(CallPath(probe.get(), u"getVersion").status, kOk);
}

// The calls made while it lives are those of one document, as the page layer tells the gate before
// each call.
class CallingAs {
 public:
  explicit CallingAs(const platform::CallingDocument& caller) {
    MethodFilter::Instance().SetCallingDocument(caller);
  }
  // The filter outlives the test, so a guest left in place would have later calls judged as its
  // own. This sets a plain page URL; it does not bring back the caller from before.
  ~CallingAs() { MethodFilter::Instance().SetPageUrl(u"http://app.test/"); }
};

// Its origin differs from the top document's, which is what makes it a guest.
const platform::CallingDocument kGuest{.url = u"http://ad.test/frame.html",
                                       .origin = u"http://ad.test",
                                       .top_origin = u"http://app.test"};
// Also a frame, but of the top document's origin, so it must be treated as the page itself.
const platform::CallingDocument kOwnFrame{.url = u"http://app.test/frame.html",
                                          .origin = u"http://app.test",
                                          .top_origin = u"http://app.test"};

struct GuestCall {
  // A view, so it has to point at text that outlives the list, as the literals below do.
  std::u16string_view path;
  std::vector<Variant> arguments;
  bool runs;
};

// Everything that a page of the window may do, with the key where it needs one, and whether a
// guest frame may do it too.
std::vector<GuestCall> GetGuestCalls(const std::u16string& key) {
  const Variant none = Object({});
  return {
      {u"velmo.system.getKey", {Object({{u"clientToken", int32_t(1)}})}, false},
      {u"velmo.system.setKey", {Object({{u"key", u"0000000000"}})}, false},
      {u"velmo.window.setTitle", {key, Object({{u"title", u"taken"}})}, false},
      {u"velmo.window.close", {}, false},
      {u"velmo.window.postMessage", {Object({{u"eventName", u"app.pushParam"}})}, false},
      {u"velmo.setEvent", {u"app.pushParam", RefPtr<Dispatch>(test::Function())}, false},
      {u"velmo.onClientEvent", {key, RefPtr<Dispatch>(test::Function())}, false},
      {u"velmo.addEvent", {key, Object({{u"eventName", u"system.velmoID"}})}, false},
      {u"velmo.system.shareApp", {key, none}, false},
      {u"velmo.system.getVersion", {}, true},
      {u"velmo.postMessage", {u"hi", u"*"}, true},
      {u"velmo.onMessage", {RefPtr<Dispatch>(test::Function())}, true},
      {u"velmo.unloadPage", {}, true},
  };
}

TEST(GuestFrames, CallOnlyWhatReachesNothingOfTheWindowAndNeverWithTheKey) {
  test::ScriptPage page(200002001);
  page.host().SetReply(u"GetVersion", u"3.1");
  // The guest is handed the window's real key, so a refusal below is due to the caller's origin
  // and not to a wrong key.
  const std::u16string key = page.ObtainKey();
  ASSERT_EQ(key.size(), 10u);
  for (const auto& [path, arguments, runs] : GetGuestCalls(key)) {
    // The host's record grows through the whole loop, so each refused call is compared with the
    // count just before it.
    const size_t host_calls = page.host().calls.size();
    {
      const CallingAs guest(kGuest);
      const auto status = page.Call(path, arguments).status;
      // Only the gate's own code counts as a refusal, since a method that was let through may
      // still fail for reasons of its own.
      EXPECT_EQ(status == kNotImplemented, !runs) << std::string(path.begin(), path.end());
    }
    if (!runs) {
      EXPECT_EQ(page.host().calls.size(), host_calls) << "the shell heard of it";
    }
  }
  // The guest's setKey carried another text, so an unchanged key shows that it had no effect.
  EXPECT_EQ(page.run_info().accessKey, key);
  const CallingAs own(kOwnFrame);
  EXPECT_EQ(page.CallWithKey(u"velmo.window.setTitle", {Object({{u"title", u"t"}})}).status, kOk);
  EXPECT_EQ(page.Call(u"velmo.system.getKey", {Object({{u"clientToken", int32_t(1)}})}).status,
            kOk);
}

TEST(GuestFrames, HaveNoShareInTheAppStoresExemption) {
  test::ScriptPage page(kAppStoreId);
  const Variant app = Object({{u"appID", int32_t(8)}});
  {
    const CallingAs guest(kGuest);
    EXPECT_EQ(page.Call(u"velmo.appmanager.installApp", {app}).status, kNotImplemented);
    EXPECT_EQ(page.Call(u"velmo.appmanager.uninstallApp", {app}).status, kNotImplemented);
    EXPECT_TRUE(page.host().GetCalls(u"InstallApp").empty());
    EXPECT_TRUE(page.host().GetCalls(u"UninstallApp").empty());
  }
  const CallingAs own(kOwnFrame);
  EXPECT_TRUE(Succeeded(page.Call(u"velmo.appmanager.uninstallApp", {app}).status));
  // Exactly one call reached the host, the one from the store's own origin; the guest's earlier
  // attempt would have made it two.
  EXPECT_EQ(page.host().GetCalls(u"UninstallApp").size(), 1u);
}

TEST(MethodFilter, FollowsThePageThatAskedLast) {
  setenv("VELMO_VM_URL", "http://vm.test", /*overwrite=*/true);
  MethodFilter& filter = MethodFilter::Instance();
  filter.SetPageUrl(u"http://a.test/one.html");
  // The later page replaces the earlier one, and its origin is what remains without the path and
  // the query.
  filter.SetPageUrl(u"http://vm.test/two.html?x=1");
  EXPECT_EQ(filter.GetPageUrl().GetOrigin(), u"http://vm.test");
  EXPECT_TRUE(filter.IsVmHost(u"http://vm.test/"));
  // This host begins with the VM's host name but is a different one, so comparing prefixes would
  // wrongly accept it.
  EXPECT_FALSE(filter.IsVmHost(u"http://vm.test.a.test/"));
  EXPECT_TRUE(filter.IsAllowedEventName(u"system.shareApp"));
}

}  // namespace
}  // namespace velmo
