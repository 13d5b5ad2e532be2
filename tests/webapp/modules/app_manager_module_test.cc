/*
 * Calls the velmo.appmanager methods as a page's script would, and checks both the status that the
 * script gets and the packets that reach the fake host. Replies set beforehand come back as return
 * values. Results and events sent later travel the other way, from the host through the module to
 * functions that the page registered. The fixture's page belongs to the app store by default, and
 * the last test adds a second page to see that events reach both.
 */
#include "webapp/modules/app_manager_module.h"

#include <gmock/gmock.h>

#include "platform/base/json.h"
#include "tests/webapp/script/script_page.h"
#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

using test::Array;
using test::HexOf;
using test::Object;
using test::PacketBuffer;
using test::ToHex;
using testing::ElementsAre;

class AppManager : public testing::Test {
 protected:
  explicit AppManager(uint32_t app_id = kAppStoreId) : page_(app_id) {
    page_.run_info().frameWnd = frame_.handle();
    // InstallApp sends this value after the app id, where a test below looks for it.
    page_.run_info().installArg = 3;
  }

  // With want_result false the script ignores the return value, and methods that exist only to
  // return something then answer kInvalidArgument.
  test::CallResult Call(std::u16string_view method, std::vector<Variant> arguments = {},
                        bool want_result = true) {
    return page_.Call(u"velmo.appmanager." + std::u16string(method), std::move(arguments),
                      want_result);
  }

  // Declared before page_, so the window outlives the page that holds its handle.
  test::RecordingWindow frame_;
  test::ScriptPage page_;
};

TEST_F(AppManager, ListsAppsGivenByNumberOrText) {
  page_.host().SetReply(u"GetAppList", u"[list]");
  const auto list = Call(
      u"getAppList",
      {Object({{u"appList",
                Array({Object({{u"appID", u"12"}}), Object({{u"name", u"x"}}),
                       Object({{u"appID", int32_t(7)}}), Object({{u"appID", 1.5}}), u"13"})}})});
  EXPECT_EQ(list.value, Variant(u"[list]"));
  const auto calls = page_.host().GetCalls(u"GetAppList");
  ASSERT_EQ(calls.size(), 1u);
  const uint32_t ids[] = {12, 7};
  // The packet holds the number of ids and then the ids as one blob.
  EXPECT_EQ(ToHex(calls[0].elements), HexOf(2u, Blob(std::as_bytes(std::span(ids)))));

  // An empty list and a missing one both fail, since there is nothing to ask the shell for.
  EXPECT_EQ(Call(u"getAppList", {Object({{u"appList", Array({})}})}).status, kFail);
  EXPECT_EQ(Call(u"getAppList", {Object({})}).status, kFail);
  EXPECT_EQ(Call(u"getAppList", {Object({{u"appList", Array({})}})}, false).status,
            kInvalidArgument);
  // The claimed length alone is enough for the refusal; the object has no elements at all.
  EXPECT_EQ(
      Call(u"getAppList", {Object({{u"appList", Object({{u"length", int32_t(100000)}})}})}).status,
      kInvalidArgument);
}

TEST_F(AppManager, AppIdZeroStartsNothing) {
  const Variant zero = Object({{u"appID", int32_t(0)}});
  // Running or uninstalling app 0 does nothing and succeeds, while installing it is an error. An
  // update without any id is refused too.
  EXPECT_EQ(Call(u"runApp", {zero}).status, kOk);
  EXPECT_EQ(Call(u"uninstallApp", {zero}).status, kOk);
  EXPECT_EQ(Call(u"installApp", {zero}).status, kInvalidArgument);
  EXPECT_EQ(Call(u"updateApp", {Object({})}).status, kInvalidArgument);
  // Neither kind of answer may have led to a request.
  for (const auto* api : {u"RunApp", u"UninstallApp", u"InstallApp", u"UpdateAppInfo"}) {
    EXPECT_TRUE(page_.host().GetCalls(api).empty()) << WideToUtf8(api);
  }
  EXPECT_EQ(Call(u"getVelmoInfo").status, kOk);
}

TEST_F(AppManager, RunningAnAppIsReportedOnceWhateverTheOutcome) {
  EXPECT_EQ(Call(u"runApp", {Object({{u"appID", int32_t(5)}})}).status, kOk);
  const auto runs = page_.host().GetCalls(u"RunApp");
  ASSERT_EQ(runs.size(), 1u);
  // The module adds the start source itself; the script passed only the id.
  EXPECT_EQ(ToHex(runs[0].elements), HexOf(5u, u"startSource=web_page"));
  // The app failed to start, and the click is still reported. The second result finds no callback
  // left, so it adds no second report.
  page_.host().SendResult(u"RunApp", PacketBuffer::Of(5u, false));
  page_.host().SendResult(u"RunApp", PacketBuffer::Of(5u, false));
  const auto reports = page_.host().GetCalls(u"APPClickReport");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(ToHex(reports[0].elements),
            HexOf(5u, uint16_t{0}, uint16_t{0}, 5u, uint8_t{0}, uint8_t{0}));
}

TEST_F(AppManager, UninstallAnswersSFalseWhenTheRequestWentOut) {
  // Both spellings of the method name work. A request that went out gives kOkFalse, unlike the kOk
  // for app 0, so a caller can tell them apart.
  EXPECT_EQ(Call(u"UninstallApp", {Object({{u"appID", int32_t(5)}})}).status, kOkFalse);
  EXPECT_EQ(Call(u"uninstallApp", {Object({{u"appID", u"6"}})}).status, kOkFalse);
  ASSERT_EQ(page_.host().GetCalls(u"UninstallApp").size(), 2u);
  EXPECT_EQ(ToHex(page_.host().GetCalls(u"UninstallApp")[1].elements), HexOf(6u));
}

TEST_F(AppManager, InstallingAsksTheShellAndStartsTheAnimationBelowTheTitleBar) {
  // The rectangle mixes numbers, text and a fraction to show that each is turned into a whole
  // number: 32.4 becomes 32.
  const auto install =
      Call(u"installApp", {Object({{u"appID", int32_t(8)},
                                   {u"appIconRect", Object({{u"left", int32_t(10)},
                                                            {u"top", int32_t(20)},
                                                            {u"width", u"32"},
                                                            {u"height", 32.4}})}})});
  EXPECT_EQ(install.status, kOk);
  ASSERT_EQ(page_.host().GetCalls(u"InstallApp").size(), 1u);
  EXPECT_EQ(ToHex(page_.host().GetCalls(u"InstallApp")[0].elements), HexOf(8u, int32_t{3}));
  const auto animations = page_.host().GetCalls(u"DoPreInstallAnimation");
  ASSERT_EQ(animations.size(), 1u);
  // The frame is on no screen, so the page's place stands.
  EXPECT_EQ(ToHex(animations[0].elements), HexOf(8u, u"", 10, 58, 42, 90));

  Call(u"updateApp", {Object({{u"appID", int32_t(9)}})});
  EXPECT_EQ(ToHex(page_.host().GetCalls(u"UpdateAppInfo").at(0).elements), HexOf(9u));
  // Without a rectangle all four sides start at 0, and the same shift gives 0, 38, 0, 38.
  EXPECT_EQ(ToHex(page_.host().GetCalls(u"DoPreInstallAnimation").at(1).elements),
            HexOf(9u, u"", 0, 38, 0, 38));
}

TEST_F(AppManager, ALogoThatNoPageHasLoadedLeavesTheAnimationWithoutAPicture) {
  Call(u"installApp",
       {Object({{u"appID", int32_t(8)}, {u"appLogoURL", u"http://a.test/logo.png"}})});
  const auto animations = page_.host().GetCalls(u"DoPreInstallAnimation");
  ASSERT_EQ(animations.size(), 1u);
  // The empty text stands in the place of the picture's path. The animation is still asked for, so
  // a missing logo does not hold up the install.
  EXPECT_EQ(ToHex(animations[0].elements), HexOf(8u, u"", 0, 38, 0, 38));
}

TEST_F(AppManager, OfflineRequestsFailAndLeaveItToTheShell) {
  page_.run_info().online = false;
  // Two ways of listening are set up at once, a general sink and a function for the install event,
  // to see which one is used.
  const auto sink = test::Function();
  page_.Call(u"velmo.onClientEvent", {RefPtr<Dispatch>(sink)});
  page_.Call(u"velmo.addEvent", {Object({{u"eventName", u"appmanager.install"}})});
  const auto installed = test::Function();
  page_.Call(u"velmo.setEvent", {u"appmanager.install", RefPtr<Dispatch>(installed)});
  // Offline, installing reports failure to the script while updating reports success, though
  // neither request is sent. Both hand over to the shell through OfflineLogic, hence the two
  // calls.
  EXPECT_EQ(Call(u"installApp", {Object({{u"appID", int32_t(8)}})}).status, kFail);
  EXPECT_EQ(Call(u"updateApp", {Object({{u"appID", int32_t(8)}})}).status, kOk);
  EXPECT_EQ(page_.host().GetCalls(u"OfflineLogic").size(), 2u);
  EXPECT_TRUE(page_.host().GetCalls(u"InstallApp").empty());
  EXPECT_TRUE(page_.host().GetCalls(u"UpdateAppInfo").empty());
  // A page on the control engine hears it through its function.
  ASSERT_EQ(installed->calls.size(), 1u);
  EXPECT_EQ(test::ReadMember(installed->calls[0][0], u"appID"), Variant(8u));
  EXPECT_EQ(test::ReadMember(installed->calls[0][0], u"result"), Variant(false));
  // The general sink stays silent, so the page does not hear of the same outcome twice.
  EXPECT_TRUE(sink->calls.empty());
}

TEST_F(AppManager, UpdateListNamesTheInstalledAppsWithTheirVersions) {
  const uint32_t pending[] = {1, 2, 5};
  page_.host().SetReply(u"GetUpdateList", 3u, Blob(std::as_bytes(std::span(pending))));
  // The shell has not confirmed any of the pending apps as installed, so all of them are left out.
  EXPECT_EQ(Call(u"getUpdateList").value, Variant(u"{ applist: [] }"));
  // From here on each app counts as installed. There is no version text yet, so that member is
  // left out and not written empty.
  page_.host().SetReply(u"CheckAppInstalled", 1u);
  EXPECT_EQ(Call(u"getUpdateList").value,
            Variant(u"{ applist: [ {appID:1 }, {appID:2 }, {appID:5 }] }"));
  // This version holds a quote and brackets that would close the list early. The quote is escaped
  // in the result, so the whole text stays inside its string literal.
  page_.host().SetReply(u"QueryAppInfo", u"1.0\" }] }; alert(1); //");
  EXPECT_EQ(Call(u"getUpdateList").value,
            Variant(u"{ applist: [ {appID:1, version:\"1.0\\\" }] }; alert(1); //\" }, "
                    u"{appID:2, version:\"1.0\\\" }] }; alert(1); //\" }, "
                    u"{appID:5, version:\"1.0\\\" }] }; alert(1); //\" }] }"));
  EXPECT_EQ(Call(u"getUpdateList", {}, false).status, kInvalidArgument);
}

class PersonalCentre : public AppManager {
 protected:
  // The same fixture runs with the other app's id, so page_ is no store page here.
  PersonalCentre() : AppManager(kPersonalCenterId) {}
};

TEST_F(PersonalCentre, OutcomesReachEveryStorePage) {
  test::ScriptPage store(kAppStoreId);
  // On this engine outcomes arrive as JSON text at the onClientEvent function, not at a function
  // set for one event.
  store.run_info().engine = Engine::kWebKit;
  page_.run_info().engine = Engine::kWebKit;
  std::vector<RefPtr<test::FakeFunction>> sinks;
  for (test::ScriptPage* page : {&page_, &store}) {
    sinks.push_back(test::Function());
    // The app store's pages pass no key.
    page->run_info().accessKey = u"0123456789";
    const auto call = [&](std::u16string_view path, Variant argument) {
      return page == &store ? page->Call(path, {argument}) : page->CallWithKey(path, {argument});
    };
    call(u"velmo.onClientEvent", RefPtr<Dispatch>(sinks.back()));
    for (const auto* name :
         {u"appmanager.install", u"appmanager.uninstall", u"appmanager.update"}) {
      // A page hears only of the events it has added, so both pages add all three.
      EXPECT_EQ(call(u"velmo.addEvent", Object({{u"eventName", name}})).value, Variant(true));
    }
  }
  // The install event carries an extra number between the id and the outcome, which does not
  // appear in the message. The events are sent through one host, yet both pages must hear them.
  page_.host().SendEvent(u"AppInstall", PacketBuffer::Of(4u, 0u, true));
  page_.host().SendEvent(u"AppUnInstall", PacketBuffer::Of(5u, false));
  page_.host().SendEvent(u"AppUpdate", PacketBuffer::Of(6u, true));
  for (const auto& sink : sinks) {
    std::vector<std::string> texts;
    for (const auto& call : sink->calls) {
      // Parsing and writing the text again makes the comparison independent of the spacing in the
      // message.
      texts.push_back(
          platform::Json::Parse(WideToUtf8(std::get<std::u16string>(call[0]))).ToCompactString());
    }
    EXPECT_THAT(
        texts,
        ElementsAre(
            R"({"type":"client_event","cmd":"appmanager.install","result":{"ret":0,"data":{"appID":4,"result":true}},"seq":"none"})",
            R"({"type":"client_event","cmd":"appmanager.uninstall","result":{"ret":0,"data":{"appID":5,"result":false}},"seq":"none"})",
            R"({"type":"client_event","cmd":"appmanager.update","result":{"ret":0,"data":{"appID":6,"result":true}},"seq":"none"})"));
  }
}

}  // namespace
}  // namespace velmo
