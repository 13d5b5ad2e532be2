/*
 * Drives a PlatformHost through the same call functions that the runtime uses, with the host
 * connected in the fixture and filled from one small catalogue. A call answers at once through its
 * return code and output arguments. Events and callbacks are deferred instead: they wait in
 * Services until RunTasks lets them go and reach the listeners through RouteResultPacket. Many
 * tests therefore make their calls first, then set their expectations, and only then run the
 * tasks.
 */
#include "shell/host/platform_host.h"

#include <gmock/gmock.h>

#include <fstream>

#include "platform/base/files.h"

#include "tests/support/private_home.h"
#include "webapp/host_calls.h"
#include "webapp/host_connection.h"
#include "webapp/host_events.h"

namespace velmo::shell {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MockFunction;

// The fixture connects the host under this id, and the trace test sees it in calls that were made
// with kDefaultClassId.
constexpr uint32_t kShellClassId = 1;
constexpr uint32_t kHello = 200002001;
constexpr uint32_t kNotInstalled = 200002002;
constexpr uint32_t kOutdated = 200002003;
// This id has no entry in kCatalog, unlike kNotInstalled, which is listed but not installed.
constexpr uint32_t kUnlisted = 200009999;

// The entries leave fields out on purpose, and tests rely on what then applies: kHello has no
// version and reads back as 1.0, kNotInstalled has no width and gets 800, and kOutdated counts as
// installed because nothing says otherwise.
constexpr const char* kCatalog = R"({
  "account": 10001, "clientKey": "ck", "velmoID": "someone", "version": "2.5",
  "apps": [
    { "id": 200002001, "name": "Hello", "runUrl": "http://apps.localhost/hello.html",
      "engine": "webkit", "width": 640, "height": 480, "multiTab": true, "maxButton": false,
      "topmostButton": true, "smallIcon": "s.png" },
    { "id": 200002002, "installed": false },
    { "id": 200002003, "version": "1.9", "hasUpdate": true, "down": true }
  ] })";

// Defers what the host defers until the test lets it run, and delivers into the runtime.
class Services final : public HostServices {
 public:
  void Defer(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void Deliver(ResultPacket& packet) override { RouteResultPacket(packet); }
  bool RunApp(uint32_t app_id, const std::u16string& launch_line) override {
    // Keeps the request and reports success, so that a refusal seen by a test comes from the host
    // and not from here.
    runs.emplace_back(app_id, launch_line);
    return true;
  }
  void OnNoWindows() override { ++no_windows; }

  void RunTasks() {
    // The tasks are moved out before the loop. A task that defers another one then appends to the
    // emptied member, not to the vector being walked, and the new task waits for the next
    // RunTasks.
    for (auto pending = std::move(tasks); auto& task : pending) task();
  }

  std::vector<std::function<void()>> tasks;
  std::vector<std::pair<uint32_t, std::u16string>> runs;
  int no_windows = 0;
};

class PlatformHostTest : public testing::Test {
 protected:
  PlatformHostTest() : host_(*ParseCatalog(kCatalog).catalog, services_, &trace_) {
    ConnectToHost(host_, kShellClassId);
  }
  // This body runs before the members are destroyed, so host_ still exists while the runtime is
  // disconnected from it. The listeners go as well, because they call mocks that were local to the
  // test body and are gone by now.
  ~PlatformHostTest() override {
    RemoveHostEventListeners(nullptr, kDefaultClassId);
    DisconnectFromHost();
  }

  bool IsInstalled(uint32_t app_id) {
    bool installed = false;
    EXPECT_EQ(CheckAppInstalledCall(app_id, installed, kDefaultClassId), kOk);
    return installed;
  }

  // The call succeeds even for an unknown key or an unlisted app; the value is then empty.
  std::u16string Query(uint32_t app_id, std::u16string_view key) {
    std::u16string value;
    EXPECT_EQ(QueryAppInfoCall(app_id, key, value, kDefaultClassId), kOk);
    return value;
  }

  // Only the address matters: it marks the listeners that belong to the test, so that they can be
  // removed together.
  const int owner_ = 0;
  // Declared ahead of host_, which is given both services_ and trace_. Members are built in this
  // order and destroyed in reverse, so the host goes first.
  Services services_;
  Trace trace_;
  PlatformHost host_;
};

TEST_F(PlatformHostTest, AppInformationComesFromTheListingAndAnUnlistedAppGetsNoReply) {
  AppInfoRecord record;
  ASSERT_EQ(RequestAppInfoEx(kHello, record, kDefaultClassId), kOk);
  EXPECT_EQ(record.defaultWidth, 640u);
  EXPECT_EQ(record.defaultHeight, 480u);
  EXPECT_FALSE(record.showMaxButton);
  EXPECT_TRUE(record.showMinButton);
  EXPECT_TRUE(record.showTopmostButton);
  EXPECT_FALSE(record.showFullScreenButton);
  EXPECT_TRUE(record.multiTab);
  EXPECT_EQ(record.userNumber, 10001u);
  EXPECT_EQ(record.smallIconPath, u"s.png");
  EXPECT_EQ(record.appName, u"Hello");
  EXPECT_EQ(record.runUrl, u"http://apps.localhost/hello.html");
  EXPECT_EQ(record.needLogin, u"0");
  EXPECT_EQ(record.clientKey, u"ck");
  EXPECT_EQ(record.engineName, u"webkit");

  AppInfoRecord defaults;
  ASSERT_EQ(RequestAppInfoEx(kNotInstalled, defaults, kDefaultClassId), kOk);
  EXPECT_EQ(defaults.defaultWidth, 800u);
  EXPECT_TRUE(defaults.showMaxButton);
  EXPECT_EQ(defaults.engineName, u"");

  // Filled beforehand to show that a failed request leaves the caller's record as it was.
  AppInfoRecord untouched{.appName = u"kept"};
  EXPECT_EQ(RequestAppInfoEx(kUnlisted, untouched, kDefaultClassId), kFail);
  EXPECT_EQ(untouched.appName, u"kept");
}

TEST_F(PlatformHostTest, TheUserAndThePlatformAreTheCatalogues) {
  uint32_t number = 0;
  std::u16string text;
  // Starts as the opposite of the first answer, false; the next answer is true, so each call has
  // to write its result.
  bool flag = true;
  EXPECT_EQ(GetCurrentAccountCall(number, kDefaultClassId), kOk);
  EXPECT_EQ(number, 10001u);
  EXPECT_EQ(GetVersionCall(text, kDefaultClassId), kOk);
  EXPECT_EQ(text, u"2.5");
  EXPECT_EQ(FirstQueryCall(flag, kDefaultClassId), kOk);
  EXPECT_FALSE(flag);
  EXPECT_EQ(IsAppDownCall(kOutdated, flag, kDefaultClassId), kOk);
  EXPECT_TRUE(flag);
  EXPECT_EQ(Query(kHello, u"name"), u"Hello");
  EXPECT_EQ(Query(kHello, u"width"), u"640");
  EXPECT_EQ(Query(kHello, u"smallIcon"), u"s.png");
  EXPECT_EQ(Query(kHello, u"nothing"), u"");
  EXPECT_EQ(Query(kUnlisted, u"name"), u"");

  MockFunction<void(const std::u16string&)> on_id;
  ASSERT_EQ(GetVelmoIDCallbackCall(kHello, {&owner_, on_id.AsStdFunction()}, kDefaultClassId), kOk);
  // Set after the request and before the tasks run. A callback made during the request itself
  // would come too early to count and would leave this expectation unmet.
  EXPECT_CALL(on_id, Call(std::u16string(u"someone")));
  services_.RunTasks();
}

TEST_F(PlatformHostTest, LoginStatusFollowsTheNetworkEventsEvenWhenNobodyListens) {
  uint32_t status = 0;
  ASSERT_EQ(GetLoginStatuCall(status, kDefaultClassId), kOk);
  EXPECT_EQ(status, PlatformHost::kLoginStatusOnline);

  // No listener for this event exists yet, so the status has to change in the host itself and not
  // through a delivery.
  host_.SendEvent(u"NetDisconnect");
  ASSERT_EQ(GetLoginStatuCall(status, kDefaultClassId), kOk);
  EXPECT_EQ(status, PlatformHost::kLoginStatusOffline);

  MockFunction<void()> on_connect;
  AddNetConnectListener({&owner_, on_connect.AsStdFunction()}, kDefaultClassId);
  EXPECT_TRUE(host_.IsRegistered(u"NetConnect"));
  EXPECT_CALL(on_connect, Call());
  host_.SendEvent(u"NetConnect");
  ASSERT_EQ(GetLoginStatuCall(status, kDefaultClassId), kOk);
  EXPECT_EQ(status, PlatformHost::kLoginStatusOnline);

  RemoveHostEventListeners(&owner_, kDefaultClassId);
  // Removing the last listener has to reach the host too, not just the runtime's own list.
  EXPECT_FALSE(host_.IsRegistered(u"NetConnect"));
}

TEST_F(PlatformHostTest, InstallingAndUninstallingChangeTheCatalogueAndAreAnnouncedAfterTheCall) {
  MockFunction<void(uint32_t, uint32_t, bool)> on_install;
  MockFunction<void(uint32_t, bool)> on_uninstall;
  AddAppInstallListener({&owner_, on_install.AsStdFunction()}, kDefaultClassId);
  AddAppUnInstallListener({&owner_, on_uninstall.AsStdFunction()}, kDefaultClassId);
  uint32_t count = 0;
  ASSERT_EQ(GetAppCountCall(count, kDefaultClassId), kOk);
  // kHello and kOutdated; kNotInstalled is in the catalogue but does not count.
  EXPECT_EQ(count, 2u);

  ASSERT_EQ(InstallAppCall(kNotInstalled, -1, kDefaultClassId), kOk);
  // The call returns kOk for an unlisted app as well. Only the later event tells success from
  // failure, by its last argument.
  ASSERT_EQ(InstallAppCall(kUnlisted, -1, kDefaultClassId), kOk);
  // Checked before RunTasks: the catalogue changes during the call, and only the announcement
  // waits.
  EXPECT_TRUE(IsInstalled(kNotInstalled));
  // Holds to the end of the test, so the two uninstall events below are ordered along with the
  // install events.
  testing::InSequence in_order;
  EXPECT_CALL(on_install, Call(kNotInstalled, 0, true));
  EXPECT_CALL(on_install, Call(kUnlisted, 0, false));
  services_.RunTasks();
  ASSERT_EQ(GetAppCountCall(count, kDefaultClassId), kOk);
  // One more than before, since the failed install added no entry for kUnlisted.
  EXPECT_EQ(count, 3u);

  ASSERT_EQ(UninstallAppCall(kHello, kDefaultClassId), kOk);
  // The app is already gone by now, so this second call is accepted but announced with false.
  ASSERT_EQ(UninstallAppCall(kHello, kDefaultClassId), kOk);
  EXPECT_FALSE(IsInstalled(kHello));
  EXPECT_CALL(on_uninstall, Call(kHello, true));
  EXPECT_CALL(on_uninstall, Call(kHello, false));
  services_.RunTasks();
}

TEST_F(PlatformHostTest, AnUpdateRaisesTheVersionAndLeavesTheUpdateList) {
  MockFunction<void(uint32_t, bool)> on_update;
  AddAppUpdateListener({&owner_, on_update.AsStdFunction()}, kDefaultClassId);
  std::vector<uint32_t> updates;
  ASSERT_EQ(GetUpdateListCall(updates, kDefaultClassId), kOk);
  EXPECT_THAT(updates, ElementsAre(kOutdated));

  ASSERT_EQ(UpdateAppInfoCall(kOutdated, kDefaultClassId), kOk);
  ASSERT_EQ(UpdateAppInfoCall(kNotInstalled, kDefaultClassId), kOk);
  // The last part of the version is raised as a number: 1.9 becomes 1.10, not 2.0.
  EXPECT_EQ(Query(kOutdated, u"version"), u"1.10");
  EXPECT_EQ(Query(kOutdated, u"hasUpdate"), u"false");
  ASSERT_EQ(GetUpdateListCall(updates, kDefaultClassId), kOk);
  // The vector still held kOutdated from the first call, so this also shows that the call replaces
  // the old contents.
  EXPECT_THAT(updates, IsEmpty());
  testing::InSequence in_order;
  EXPECT_CALL(on_update, Call(kOutdated, true));
  EXPECT_CALL(on_update, Call(kNotInstalled, false));
  services_.RunTasks();
}

TEST_F(PlatformHostTest, RunAppRunsWhatIsInstalledAndAnswersLater) {
  MockFunction<void(uint32_t, bool)> on_run;
  // One app for each outcome: installed, listed but not installed, installed but down, and not
  // listed. All four calls return kOk, and the callback brings the verdict.
  for (const uint32_t app_id : {kHello, kNotInstalled, kOutdated, kUnlisted}) {
    ASSERT_EQ(RunAppCall(app_id, u"startSource=web_page", {&owner_, on_run.AsStdFunction()},
                         kDefaultClassId),
              kOk);
  }
  // Nothing may start during the call; even the app that can run waits for the deferred task.
  EXPECT_THAT(services_.runs, IsEmpty());
  testing::InSequence in_order;
  EXPECT_CALL(on_run, Call(kHello, true));
  EXPECT_CALL(on_run, Call(kNotInstalled, false));
  EXPECT_CALL(on_run, Call(kOutdated, false));  // It is down.
  EXPECT_CALL(on_run, Call(kUnlisted, false));
  services_.RunTasks();
  EXPECT_THAT(services_.runs,
              ElementsAre(std::pair(kHello, std::u16string(u"startSource=web_page"))));
}

TEST_F(PlatformHostTest, SharesSucceedWithEachServicesOwnCode) {
  MockFunction<void(uint32_t, uint32_t)> on_share;
  MockFunction<void(uint32_t, int32_t)> on_friends, on_zorbel, on_weibo;
  AddShareRetListener({&owner_, on_share.AsStdFunction()}, kDefaultClassId);
  ASSERT_EQ(ShareAppExCall({.app_id = kHello}, kDefaultClassId), kOk);
  const uint32_t friends[] = {5, 6};
  ASSERT_EQ(ShareAppToFriendsCall(kHello, friends, {}, {&owner_, on_friends.AsStdFunction()},
                                  kDefaultClassId),
            kOk);
  ASSERT_EQ(ShareAppToZorbelCall(kHello, {}, {&owner_, on_zorbel.AsStdFunction()}, kDefaultClassId),
            kOk);
  ASSERT_EQ(ShareAppToWBlogCall(kHello, {}, {&owner_, on_weibo.AsStdFunction()}, kDefaultClassId),
            kOk);
  // The share listener gets the app id first, while the three callbacks get 0. The second number
  // is 1 except for the last service, whose success is 0.
  EXPECT_CALL(on_share, Call(kHello, 1));
  EXPECT_CALL(on_friends, Call(0, 1));
  EXPECT_CALL(on_zorbel, Call(0, 1));
  EXPECT_CALL(on_weibo, Call(0, 0));
  services_.RunTasks();
}

TEST_F(PlatformHostTest, TheBackgroundIsAcceptedOnlyWhenEveryPictureIsAFile) {
  const std::u16string picture =
      platform::FromNativePath(test::WriteHomeFile("a.jpg", "x").native());
  const std::u16string missing = picture + u".gone";
  const std::u16string folder = platform::FromNativePath(test::GetHome().native());
  // The folder exists but is no regular file, so existence alone is not enough. The empty list is
  // refused too, although it holds no picture that could be missing.
  const struct {
    std::vector<std::u16string> paths;
    bool accepted;
  } kCases[] = {
      {{picture}, true}, {{picture, picture}, true}, {{picture, missing}, false}, {{folder}, false},
      {{}, false},
  };
  for (const auto& [paths, accepted] : kCases) {
    // Starts as the wrong answer, so a call that wrote nothing would fail the check.
    bool answer = !accepted;
    ASSERT_EQ(SetVelmoBkgCall({.paths = paths}, answer, kDefaultClassId), kOk);
    EXPECT_EQ(answer, accepted) << paths.size() << " pictures";
  }
}

TEST_F(PlatformHostTest, TheAppListDescribesTheListedAppsInTheOrderAsked) {
  std::u16string list;
  // The order differs from the catalogue's, and the unlisted id in the middle has to vanish
  // without leaving an empty entry.
  const uint32_t ids[] = {kOutdated, kUnlisted, kHello};
  ASSERT_EQ(GetAppListCall(ids, list, kDefaultClassId), kOk);
  EXPECT_EQ(list,
            u"[{\"appID\":200002003,\"appName\":\"\",\"installed\":true,\"version\":\"1.9\","
            u"\"hasUpdate\":true,\"down\":true},{\"appID\":200002001,\"appName\":\"Hello\","
            u"\"installed\":true,\"version\":\"1.0\",\"hasUpdate\":false,\"down\":false}]");
}

TEST_F(PlatformHostTest, EveryCallIsTracedAsItIsSentAndAnUnknownOneFails) {
  const auto path = test::GetHome() / "trace.jsonl";
  // The earlier line has to survive, which shows that Open appends to an existing file.
  test::WriteHomeFile("trace.jsonl", "earlier\n");
  std::string error;
  ASSERT_TRUE(trace_.Open(path, error)) << error;

  EXPECT_EQ(UninstallAppCall(7, kDefaultClassId), kOk);
  EXPECT_EQ(ReportButton(u"0x8001dd0 ", 4), kOk);
  EXPECT_EQ(FeedbackCall(kDefaultClassId), kOk);
  // A call with an unknown name gets no request id, yet it is still traced. The test holds the
  // packet that it created and gives it up with Release after sending.
  CallPacket* unknown = host_.CreateCallPacket(kShellClassId, u"Teleport");
  EXPECT_EQ(unknown->Send(), kNoRequestId);
  unknown->Release();

  // The trace is still open here, so each line must have reached the file by the time its call
  // returned.
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // Numbers are traced as little-endian bytes, so 7 is 07000000. Text is UTF-16 with a closing
  // zero: the ten characters of the button's name, the final space included, take 22 bytes. The
  // class id 4 is the second argument of ReportButton.
  EXPECT_THAT(
      lines,
      ElementsAre(
          "earlier", R"({"api":"UninstallApp","classId":1,"elements":["07000000"]})",
          R"({"api":"ButtonReport","classId":4,"elements":["30007800380030003000310064006400300020000000"]})",
          R"({"api":"Feedback","classId":1,"elements":[]})",
          R"({"api":"Teleport","classId":1,"elements":[]})"));
}

TEST_F(PlatformHostTest, TheLastWindowIsPassedOn) {
  host_.NotifyNoWindows(kShellClassId);
  // No RunTasks comes before this, so the notice is passed on directly and not deferred.
  EXPECT_EQ(services_.no_windows, 1);
}

}  // namespace
}  // namespace velmo::shell
