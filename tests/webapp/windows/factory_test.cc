/*
 * Drives the window factory inside the test's own process and checks which windows it keeps, what
 * it reports to the host and what the pages hear. Apps are described with AddApp before Run
 * launches them, and loading goes on in the background, so the tests wait on the pages' own
 * messages or on the server's request log. Run gives true here for a launch that opens a window; a
 * relaunch and a failed open both give false, so the window or run record must be looked up to
 * tell them apart.
 */
#include "webapp/windows/web_app_factory.h"

#include <gmock/gmock.h>

#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "tests/support/wait.h"
#include "tests/webapp/windows/app_window_fixture.h"
#include "webapp/windows/web_app_wnd_base.h"

namespace velmo {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

constexpr uint32_t kFirst = 200002001;
constexpr uint32_t kSecond = 200002002;
constexpr uint32_t kThird = 200002003;

class Factory : public test::AppWindowTest {
 protected:
  WebAppFactory& factory() { return WebAppFactory::Instance(); }

  // The "system.exit" lines, in the order the pages heard them.
  std::vector<std::string> Exits() const {
    std::vector<std::string> exits;
    for (const std::string& text : Heard()) {
      // Entries read "app id:event", as in "200002001:system.exit", so matching the end collects
      // the event from each app and keeps the id that shows the order.
      if (text.ends_with(":system.exit")) exits.push_back(text);
    }
    return exits;
  }
};

TEST_F(Factory, ARelaunchActivatesTheOneWindowAndHandsItsPushParameterOver) {
  AddApp({.id = kFirst});
  ASSERT_TRUE(Run(kFirst, u"pushParam=first"));
  ASSERT_TRUE(WaitToHear("200002001:ready"));
  // The first parameter has to arrive before the relaunch, so that the second can only come from
  // the window already open.
  ASSERT_TRUE(WaitToHear("200002001:push=first"));
  RunInfo* run = factory().GetWebAppRunInfo(kFirst);

  // False because no window is opened; the parameter still reaches the page, with %20 decoded to a
  // space.
  EXPECT_FALSE(Run(kFirst, u"pushParam=second%20one"));
  EXPECT_TRUE(WaitToHear("200002001:push=second one"));
  EXPECT_EQ(factory().GetWebAppRunInfo(kFirst), run) << "the window keeps its own record";
  // Id 0 asks for no app in particular and finds the open window, yet launching id 0 below opens
  // nothing.
  EXPECT_EQ(factory().GetWebAppRunInfo(0), run);
  EXPECT_EQ(RequestsFor(PagePath(kFirst)).size(), 1u);
  EXPECT_FALSE(Run(0));
}

TEST_F(Factory, ExitTellsEachPageInAscendingAppIdAndTheShellOnce) {
  // Launched as third, first, second, so that neither the launch order nor its reverse could pass
  // for ascending ids.
  for (const uint32_t id : {kThird, kFirst, kSecond}) {
    AddApp({.id = id});
    ASSERT_TRUE(Run(id));
  }
  for (const char* ready : {"200002001:ready", "200002002:ready", "200002003:ready"}) {
    ASSERT_TRUE(WaitToHear(ready));
  }
  // With several windows open, id 0 gives the lowest id, although the third app was launched
  // first.
  EXPECT_EQ(factory().GetWebAppRunInfo(0)->appId, kFirst);
  Exit();
  EXPECT_TRUE(test::WaitUntil([&] { return Exits().size() == 3; }));
  EXPECT_THAT(Exits(), ElementsAre("200002001:system.exit", "200002002:system.exit",
                                   "200002003:system.exit"));
  EXPECT_EQ(host_.no_windows_count, 1);
  EXPECT_EQ(factory().GetWebAppRunInfo(0), nullptr);
  EXPECT_TRUE(factory().IsExitRequested());
}

TEST_F(Factory, ClosingTheLastOfTwoWindowsTellsTheShellAndRunStillWorksAfterwards) {
  AddApp({.id = kFirst});
  AddApp({.id = kSecond});
  ASSERT_TRUE(Run(kFirst));
  ASSERT_TRUE(Run(kSecond));
  // The handles are taken while both windows are open, because the record can no longer be looked
  // up once its window has gone.
  const WindowHandle first = factory().GetWebAppRunInfo(kFirst)->frameWnd;
  const WindowHandle second = factory().GetWebAppRunInfo(kSecond)->frameWnd;
  platform::PostMessage(first, platform::kMsgClose);
  ASSERT_TRUE(test::WaitUntil([&] { return !factory().FindWebAppWnd(kFirst); }));
  EXPECT_EQ(host_.no_windows_count, 0);
  platform::PostMessage(second, platform::kMsgClose);
  ASSERT_TRUE(test::WaitUntil([&] { return !factory().FindWebAppWnd(kSecond); }));
  EXPECT_EQ(host_.no_windows_count, 1);
  EXPECT_TRUE(factory().IsExitRequested());

  ASSERT_TRUE(Run(kFirst));
  // Closing the last window set the exit request; the next launch clears it.
  EXPECT_FALSE(factory().IsExitRequested());
  EXPECT_TRUE(WaitToHear("200002001:loaded"));
  Exit();
  // The second app may have loaded earlier in this test, so the new load is measured as one more
  // than this count.
  const size_t loads = RequestsFor(PagePath(kSecond)).size();
  ASSERT_TRUE(Run(kSecond));
  EXPECT_TRUE(test::WaitUntil([&] { return RequestsFor(PagePath(kSecond)).size() == loads + 1; }))
      << "a window opened after Exit loads its page";
}

TEST_F(Factory, AWindowLaunchedToPreloadLoadsHiddenAndReportsOnlyItsCreation) {
  AddApp({.id = kFirst});
  ASSERT_TRUE(Run(kFirst, u"startSource=preload"));
  ASSERT_TRUE(WaitToHear("200002001:loaded"));
  EXPECT_FALSE(platform::IsWindowVisible(factory().GetWebAppRunInfo(kFirst)->frameWnd));
  EXPECT_THAT(host_.GetReportCodes(), ElementsAre(u"0x8001df0"));

  // An ordinary relaunch opens nothing new, but it brings the hidden window into view.
  EXPECT_FALSE(Run(kFirst));
  EXPECT_TRUE(test::WaitUntil(
      [&] { return platform::IsWindowVisible(factory().GetWebAppRunInfo(kFirst)->frameWnd); }));
}

TEST_F(Factory, TheAppStoreIsReportedWhenShown) {
  AddApp({.id = kAppStoreId});
  ASSERT_TRUE(Run(kAppStoreId, u"velmo_appid=7"));
  EXPECT_THAT(host_.GetReportCodes(), ElementsAre(u"0x8001dff", u"0x8001df0"));
}

TEST_F(Factory, AnAppThatTheShellDoesNotKnowOpensNoStoreWindow) {
  EXPECT_FALSE(Run(kAppStoreId));
  EXPECT_EQ(factory().FindWebAppWnd(kAppStoreId), nullptr);
  EXPECT_EQ(host_.no_windows_count, 1) << "a failed open counts as the last window closing";
  EXPECT_THAT(host_.GetReportCodes(), Not(Contains(u"0x8001df0")));
}

TEST_F(Factory, ThePreloadWindowLoadsItsPagesAndEndsTheLoop) {
  server_.Serve("/preload.html", {.body = "<!doctype html><title>preload</title>"});
  ASSERT_TRUE(Run(kPreloadId));
  // Run succeeded, yet the factory holds no run record for this window.
  EXPECT_EQ(factory().GetWebAppRunInfo(kPreloadId), nullptr);
  ASSERT_TRUE(test::WaitUntil([] { return test::GetQuitCount() == 1; }));
  EXPECT_EQ(RequestsFor("/blank.html").size(), 1u);
  EXPECT_EQ(RequestsFor("/preload.html").size(), 1u);
}

TEST_F(Factory, AStoreRelaunchShowsThePageTheNewLaunchAsksFor) {
  server_.Serve("/appstore", {.body = "<!doctype html><title>store</title>"});
  AddApp({.id = kAppStoreId});
  ASSERT_TRUE(Run(kAppStoreId, u"velmo_appid=7"));
  ASSERT_TRUE(test::WaitUntil([&] { return RequestsFor("/appstore").size() == 1; }));
  // The match stops at "clienttoken=", leaving the token's own value open.
  EXPECT_THAT(RequestsFor("/appstore")[0].query, testing::HasSubstr("&velmo_appid=7&clienttoken="));
  EXPECT_FALSE(Run(kAppStoreId, u"velmo_appstoreparam=games"));
  // A store relaunch requests the page again, with velmo_appstoreparam passed on as mp, whereas an
  // ordinary app keeps its loaded page.
  ASSERT_TRUE(test::WaitUntil([&] { return RequestsFor("/appstore").size() == 2; }));
  EXPECT_THAT(RequestsFor("/appstore")[1].query, testing::HasSubstr("&mp=games&clienttoken="));
}

}  // namespace
}  // namespace velmo
