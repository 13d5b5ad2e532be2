/*
 * Exercises the page's central module: events for its sink, callbacks set by name, messages
 * between documents, and the plug-in it owns. Envelopes and values that arrive too early can be
 * kept, and they are delivered when a subscription or a function for their name appears. Messages
 * and plug-in calls depend on the calling document, which the tests set in the MethodFilter
 * singleton just before the call. Several tests change the module from inside a callback or shut
 * it down, to show that it copes with both.
 */
#include "webapp/modules/velmo_module_impl.h"

#include <gmock/gmock.h>

#include <cstdlib>

#include "tests/webapp/script/script_page.h"
#include "webapp/script/json_callback.h"
#include "webapp/script/method_filter.h"

namespace velmo {
namespace {

using test::Function;
using testing::ElementsAre;

// The texts that a page's event sink received.
std::vector<std::u16string> Texts(const test::FakeFunction& sink) {
  std::vector<std::u16string> texts;
  for (const auto& call : sink.calls) texts.push_back(std::get<std::u16string>(call.at(0)));
  return texts;
}

class VelmoModule : public testing::Test {
 protected:
  VelmoModule() { velmo_->SetEventSink(NewJsonCallback(sink_)); }

  RefPtr<IJsonParam> Param(std::u16string_view value) {
    auto param = velmo_->NewParam();
    param->AddValue(u"v", std::u16string(value));
    return param;
  }
  static std::u16string ValueOf(const std::vector<Variant>& call) {
    return test::ReadText(call.at(0), u"v");
  }

  // The order matters: the module is looked up in the page's registry, so the page must exist
  // first.
  test::ScriptPage page_{200002001};
  IVelmoModule* velmo_ = FindModule<IVelmoModule>(&page_.registry());
  RefPtr<test::FakeFunction> sink_ = Function();
};

TEST_F(VelmoModule, AKeptEnvelopeWaitsForTheFirstSubscription) {
  velmo_->KeepEnvelope(u"app.pushParam", "one");
  // One envelope is kept for a name, and the newer replaces the older. The first subscription
  // delivers "two" and uses it up, so the second delivers nothing.
  velmo_->KeepEnvelope(u"app.pushParam", "two");
  EXPECT_TRUE(velmo_->Subscribe(u"app.pushParam"));
  EXPECT_TRUE(velmo_->Subscribe(u"app.pushParam"));
  EXPECT_THAT(Texts(*sink_), ElementsAre(u"two"));

  // Kept while subscribed, it waits for the name to be added anew.
  velmo_->KeepEnvelope(u"app.pushParam", "three");
  EXPECT_TRUE(velmo_->OnEvent("app.pushParam", "live"));
  velmo_->Unsubscribe(u"app.pushParam");
  // An event without a subscriber is lost unless it was kept. "three" was kept, and so it arrives
  // on the next subscription.
  EXPECT_FALSE(velmo_->OnEvent("app.pushParam", "dropped"));
  velmo_->Subscribe(u"app.pushParam");
  EXPECT_THAT(Texts(*sink_), ElementsAre(u"two", u"live", u"three"));
  EXPECT_FALSE(velmo_->Subscribe(std::nullopt));
}

TEST_F(VelmoModule, AKeptValueGoesToTheFirstFunctionSetForItsName) {
  // InvokeCallback does not keep its value. With no function set it fails, and "lost" never turns
  // up.
  EXPECT_EQ(velmo_->InvokeCallback(u"system.shareApp", Param(u"lost").get()), kFail);
  velmo_->InvokeOrKeep(u"system.shareApp", Param(u"first").get());
  velmo_->InvokeOrKeep(u"system.shareApp", Param(u"second").get());
  const auto first = Function();
  const auto second = Function();
  // Setting the function delivers the kept value within the call, and only the newer, "second".
  velmo_->SetCallback(u"system.shareApp", NewJsonCallback(first));
  // A function is set by now, so the value goes straight to it and is not kept. That is why the
  // function set next receives only "fourth".
  velmo_->InvokeOrKeep(u"system.shareApp", Param(u"third").get());
  velmo_->SetCallback(u"system.shareApp", NewJsonCallback(second));
  velmo_->InvokeCallback(u"system.shareApp", Param(u"fourth").get());
  ASSERT_EQ(first->calls.size(), 2u);
  EXPECT_EQ(ValueOf(first->calls[0]), u"second");
  EXPECT_EQ(ValueOf(first->calls[1]), u"third");
  ASSERT_EQ(second->calls.size(), 1u);
  EXPECT_EQ(ValueOf(second->calls[0]), u"fourth");
}

TEST_F(VelmoModule, AFunctionMayReplaceItselfWhileItRuns) {
  const auto later = Function();
  // Only the module holds it.
  velmo_->SetCallback(u"window.resize", NewJsonCallback(Function([&](Arguments) {
                        velmo_->SetCallback(u"window.resize", NewJsonCallback(later));
                      })));
  // While the function runs, its slot is overwritten and the module lets go of it. The call must
  // hold its own reference, or the function would be destroyed while running. The second call then
  // reaches the replacement.
  velmo_->InvokeCallbackWithDispatch(u"window.resize", nullptr);
  velmo_->InvokeCallbackWithDispatch(u"window.resize", nullptr);
  EXPECT_EQ(later->calls.size(), 1u);
}

class Messages : public VelmoModule {
 protected:
  // A listener registered by a document of the origin.
  RefPtr<test::FakeFunction> Listen(std::u16string_view url, bool expected = true) {
    // The listener is filed under the origin of the document set here, not under anything passed
    // in.
    MethodFilter::Instance().SetPageUrl(url);
    auto listener = Function();
    EXPECT_EQ(velmo_->AddMessageListener(NewJsonCallback(listener)), expected);
    return listener;
  }
  void SendFrom(std::u16string_view url, std::u16string_view target, bool delivered) {
    MethodFilter::Instance().SetPageUrl(url);
    EXPECT_EQ(velmo_->PostMessageToOrigin(u"hi", target), delivered);
  }
};

TEST_F(Messages, GoToEveryOtherOriginOrToTheNamedOne) {
  // Sending to everyone succeeds even when no one is listening.
  SendFrom(u"http://a.test/", u"*", true);
  const auto a = Listen(u"http://a.test/page");
  const auto b = Listen(u"http://b.test/frame");
  const auto c = Listen(u"http://c.test/");
  SendFrom(u"http://a.test/x", u"*", true);
  // Only the target's origin counts: the path is ignored, and so is the other address in the
  // query. With the broadcast before it, b has two messages and c has one.
  SendFrom(u"http://c.test/y", u"http://b.test/path?x=http://a.test/", true);
  SendFrom(u"http://c.test/y", u"http://d.test", false);
  // The broadcast came from this listener's own origin, which is left out.
  EXPECT_TRUE(a->calls.empty());
  ASSERT_EQ(b->calls.size(), 2u);
  EXPECT_EQ(c->calls.size(), 1u);
  EXPECT_EQ(test::ReadText(b->calls[0][0], u"origin"), u"http://a.test");
  EXPECT_EQ(test::ReadText(b->calls[1][0], u"origin"), u"http://c.test");
  EXPECT_EQ(test::ReadText(b->calls[1][0], u"data"), u"hi");
}

// The engine's origin of the document counts, not its URL's text; opaque documents ("null") share
// no listener.
TEST_F(Messages, GoByTheDocumentsOwnOriginAndNeverToAnOpaqueOne) {
  MethodFilter::Instance().SetPageUrl(u"http://a.test/", u"http://a.test");
  const auto a = Function();
  velmo_->AddMessageListener(NewJsonCallback(a));
  MethodFilter::Instance().SetPageUrl(u"data:text/html,x", u"null");
  EXPECT_FALSE(velmo_->AddMessageListener(NewJsonCallback(Function())));
  // In this URL a.test is only the user part and the host is b.test. A sender taken from the text
  // would look like a.test itself, and the listener there would be passed over.
  MethodFilter::Instance().SetPageUrl(u"http://a.test:1@b.test/", u"http://b.test");
  EXPECT_TRUE(velmo_->PostMessageToOrigin(u"hi", u"*"));
  EXPECT_FALSE(velmo_->PostMessageToOrigin(u"hi", u"null"));
  ASSERT_EQ(a->calls.size(), 1u);
  EXPECT_EQ(test::ReadText(a->calls[0][0], u"origin"), u"http://b.test");
  // A document with an opaque origin has no listener to remove. The message after it shows that
  // the one for a.test is still there.
  MethodFilter::Instance().SetPageUrl(u"about:srcdoc", u"null");
  velmo_->RemoveMessageListener();
  SendFrom(u"http://c.test/", u"http://a.test", true);
}

TEST_F(Messages, OneListenerPerOriginUntilItsPageUnloads) {
  const auto first = Listen(u"http://a.test/1");
  // The second listener is refused and the first stays in place.
  Listen(u"http://a.test/2", false);
  SendFrom(u"http://b.test/", u"http://a.test", true);
  EXPECT_EQ(first->calls.size(), 1u);
  // Another document of the same origin can remove the listener, after which the origin is free
  // again.
  MethodFilter::Instance().SetPageUrl(u"http://a.test/2");
  velmo_->RemoveMessageListener();
  Listen(u"http://a.test/3");
}

TEST_F(Messages, AListenerMayRemoveAnotherOrEndTheBrowserMidway) {
  const auto b = Listen(u"http://b.test/");
  const auto c = Listen(u"http://c.test/");
  const auto a = Listen(u"http://a.test/");
  // Runs in the middle of a broadcast, removes a listener still waiting for its turn and then ends
  // the module. The sending loop must not use entries it looked up before this call.
  const auto ending = Function([&](Arguments) {
    MethodFilter::Instance().SetPageUrl(u"http://c.test/");
    velmo_->RemoveMessageListener();
    page_.registry().Shutdown();
  });
  MethodFilter::Instance().SetPageUrl(u"http://b.test/");
  velmo_->RemoveMessageListener();
  MethodFilter::Instance().SetPageUrl(u"http://b.test/");
  velmo_->AddMessageListener(NewJsonCallback(ending));
  SendFrom(u"http://a.test/", u"*", true);
  EXPECT_EQ(ending->calls.size(), 1u);
  EXPECT_TRUE(c->calls.empty());
  // After shutdown no listener is accepted.
  EXPECT_FALSE(velmo_->AddMessageListener(NewJsonCallback(a)));
}

class Plugin final : public IVLAPIPlugin {
 public:
  // The counter lives in the test, because the module owns the plug-in and may have destroyed it
  // by the time the count is read.
  explicit Plugin(int* torn_down) : torn_down_(torn_down) {}
  bool Invoke(std::u16string_view, std::u16string_view command, std::string_view) override {
    commands.emplace_back(command);
    return true;
  }
  bool FreeBuffer(char*) override { return true; }
  void Teardown() override { ++*torn_down_; }

  std::vector<std::u16string> commands;

 private:
  int* torn_down_;
};

TEST_F(VelmoModule, OwnsItsPlugInAndEndsItWithTheModule) {
  int torn_down = 0;
  EXPECT_FALSE(velmo_->CallPlugin(u"1", u"getList", "{}"));
  EXPECT_FALSE(velmo_->FreePluginBuffer(nullptr));
  velmo_->SetPlugin(std::make_unique<Plugin>(&torn_down));
  EXPECT_TRUE(velmo_->CallPlugin(u"1", u"getList", "{}"));
  EXPECT_TRUE(velmo_->FreePluginBuffer(nullptr));
  // Replacing a plug-in tears down the old one at once, and shutdown does the same for the last.
  // Each is torn down exactly once.
  velmo_->SetPlugin(std::make_unique<Plugin>(&torn_down));
  EXPECT_EQ(torn_down, 1);
  page_.registry().Shutdown();
  EXPECT_EQ(torn_down, 2);
  EXPECT_FALSE(velmo_->CallPlugin(u"2", u"getList", "{}"));
}

TEST(PlugIn, AnswersTheStoresOwnDocumentsAndNoGuestFrame) {
  setenv("VELMO_VM_URL", "http://vm.test", /*overwrite=*/true);
  test::ScriptPage page(kWallpaperStoreId);
  // The store's start page: the settings page inside the VM page.
  page.run_info().appInfo->runUrl =
      u"http://vm.test/vm.htmlhttp://modules.test/wallpapersetting/index.html#clienttoken=1";
  auto* velmo = FindModule<IVelmoModule>(&page.registry());
  int torn_down = 0;
  auto plugin = std::make_unique<Plugin>(&torn_down);
  // Taken before the move, which passes on ownership but leaves the object where it is. The
  // reference holds as long as the module keeps this plug-in.
  const Plugin& commands = *plugin;
  velmo->SetPlugin(std::move(plugin));
  struct Case {
    platform::CallingDocument caller;
    bool answered;
  };
  // The caller's origin and the top page's origin must both fit. The settings page is answered
  // inside the VM page but not inside a foreign one, and a foreign frame is refused even in the VM
  // page.
  for (const auto& [caller, answered] : {
           Case{{.origin = u"http://vm.test", .top_origin = u"http://vm.test", .top = true}, true},
           {{.origin = u"http://modules.test", .top_origin = u"http://vm.test"}, true},
           {{.origin = u"http://ad.test", .top_origin = u"http://vm.test"}, false},
           {{.origin = u"http://modules.test", .top_origin = u"http://ad.test"}, false},
       }) {
    MethodFilter::Instance().SetCallingDocument(caller);
    const size_t before = commands.commands.size();
    EXPECT_EQ(velmo->CallPlugin(u"1", u"EditPic", "{}"), answered)
        << platform::WideToUtf8(caller.origin);
    // A refused call must not reach the plug-in at all, so its recorded commands are counted as
    // well as the result.
    EXPECT_EQ(commands.commands.size(), before + (answered ? 1 : 0));
  }
  // The filter is shared by all tests in the process, so the last case's foreign caller is not
  // left behind in it.
  MethodFilter::Instance().SetPageUrl(u"http://vm.test/");
}

}  // namespace
}  // namespace velmo
