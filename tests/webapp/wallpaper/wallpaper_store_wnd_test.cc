/*
 * Checks the wallpaper store's window from its opening to the report it sends on closing, with a
 * fake shell and a loopback server. The served page calls the wallpaper plug-in and repeats its
 * answers to the server, where the tests read them. Calls to the host show which pictures were
 * applied, and the run info shows the URL and token that each load was given. The report tests
 * build on the same fixture: they apply a store picture first, since closing or exiting then has
 * something to report.
 */
#include "webapp/wallpaper/wallpaper_store_wnd.h"

#include <dlfcn.h>
#include <gmock/gmock.h>

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/base/timers.h"
#include "platform/graphics/bitmap.h"
#include "platform/window/window.h"
#include "tests/support/wait.h"
#include "tests/webapp/windows/app_window_fixture.h"
#include "webapp/common/folders.h"
#include "webapp/common/window_messages.h"
#include "webapp/wallpaper/pic_history_store.h"
#include "webapp/wallpaper/wallpaper_report.h"
#include "webapp/windows/web_app_factory.h"

namespace velmo {
namespace {

using platform::Utf8ToWide;
using test::WaitUntil;
using testing::ElementsAre;

// The settings page: it takes its key with the token of its fragment, tells the server what the
// plug-in answers, and sets the default wallpaper.
constexpr char kSettingsPage[] = R"(<!doctype html><title>wallpapers</title><script>
function tell(what) {
  const request = new XMLHttpRequest();
  request.open('GET', '/heard?' + encodeURIComponent(what), false);
  request.send();
}
window.onerror = function (message) { tell('error=' + message); };
const fragment = new URLSearchParams(location.hash.slice(1));
const velmo = window.external.velmo;
const key = velmo.system.getKey({clientToken: Number(fragment.get('clienttoken'))}).key;
velmo.onClientEvent(key, function (text) {
  const envelope = JSON.parse(text);
  tell(envelope.cmd + '=' + envelope.seq + ':' + JSON.stringify(envelope.result));
});
tell('token=' + fragment.get('clienttoken'));
window.velmoCallPlugin('first', 'GetHistoryPic', '');
window.velmoCallPlugin('first', 'SetDefaultWallpaper', '');
</script>)";

class WallpaperStoreWndTest : public test::AppWindowTest {
 protected:
  WallpaperStoreWndTest() {
    // Closing the engine's last view lets the GL dispatch library unload the software driver,
    // whose allocations from the display's opening then look leaked to the sanitizer. Keeping the
    // driver loaded keeps them reachable; this can go when the driver is unloaded cleanly.
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    RegisterWallpaperStoreWindow();
    host_.SetReply(u"GetCurrentAccount", 10001u);
    host_.SetReply(u"SetVelmoBkg", true);
    // The shell's record: the engine it names and its run URL give way to the store's own.
    host_.app_infos[kWallpaperStoreId] = test::PacketBuffer::Of(
        u"", u"wallpaper-key", u"", Utf8ToWide(server_.GetUrl("/from-host.html")), u"Wallpapers",
        u"", u"", u"", 10001u, false, false, false, true, true, 600u, 800u);
    // The server sees the settings page's whole URL as part of the path, because the run URL joins
    // it to "/vm.html" without a separator.
    server_.Serve("/vm.html" + server_.GetUrl("/wallpapersetting/index.html"),
                  {.body = kSettingsPage});
  }

  // Dereferences the factory's entry for the store, so a test calls it only once Run has
  // succeeded.
  RunInfo& run() { return *WebAppFactory::Instance().GetWebAppRunInfo(kWallpaperStoreId); }
};

TEST_F(WallpaperStoreWndTest, ShowsTheSettingsPageInTheVmPageWithAPluginOfItsOwn) {
  ASSERT_TRUE(Run(kWallpaperStoreId));
  // The page writes each answer as command, "=", sequence, ":" and result, so this is the reply to
  // its call with the sequence "first". The history is still empty, hence the empty inner list.
  ASSERT_TRUE(WaitToHear(R"(GetHistoryPic=first:{"data":{"data":[],"ret":1}})"));
  EXPECT_TRUE(WaitToHear("token=1"));
  EXPECT_EQ(run().engine, Engine::kWebKit);
  EXPECT_EQ(run().appInfo->engineName, u"WebKit");
  EXPECT_EQ(run().appInfo->clientKey, u"wallpaper-key");
  // The token stands in the fragment, after the second URL, which is where the page looks for it
  // before asking for its key.
  EXPECT_EQ(run().appInfo->runUrl,
            Utf8ToWide(server_.GetUrl("/vm.html") + server_.GetUrl("/wallpapersetting/index.html") +
                       "#appid=200000103&needlogin=0&uin=10001&key=wallpaper-key&clienttoken=1"));
}

TEST_F(WallpaperStoreWndTest, AReloadMakesANewTokenAndPluginAndEntersWhatTheOldOneApplied) {
  ASSERT_TRUE(Run(kWallpaperStoreId));
  ASSERT_TRUE(WaitToHear("token=1"));
  // The default picture must have been applied before the reload, because that is the picture the
  // reload enters in the history.
  ASSERT_TRUE(WaitUntil([&] { return !host_.GetCalls(u"SetVelmoBkg").empty(); }));

  // A copy, since the reload replaces the run info's URL.
  const std::u16string first_url = run().appInfo->runUrl;
  // The message is handled before this returns, so the new URL can be read on the next line
  // without waiting.
  SendToWindow(kWallpaperStoreId, kMsgRetry);
  const std::u16string second_url = run().appInfo->runUrl;
  EXPECT_NE(second_url, first_url);
  PicHistoryStore history;
  // The folder is that of account 10001, the one the fake host gives as the current account. The
  // store is opened after the reload so that it reads what the old plug-in wrote.
  history.Init(GetAccountDataFolder(10001) + u"HistoryPics");
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetCurrent().record->name, u"系统壁纸");

  // The page's commands reach the new plug-in.
  FindWindow(kWallpaperStoreId)
      ->current_browser()
      ->ExecuteScript(u"window.velmoCallPlugin('again', 'GetHistoryPic', '')");
  // The page's own call, with the sequence "first", is made again on each load; the sequence
  // "again" picks out the answer to the script above. Only the picture's name is looked for, not
  // the whole record.
  ASSERT_TRUE(WaitUntil([&] {
    for (const std::string& heard : Heard()) {
      if (heard.starts_with("GetHistoryPic=again:") &&
          heard.find("系统壁纸") != std::string::npos) {
        return true;
      }
    }
    return false;
  }));
  SendToWindow(kWallpaperStoreId, kMsgRetry);
  EXPECT_NE(run().appInfo->runUrl, second_url);
  // Compared with the first URL too, so that two tokens used in turn would not pass.
  EXPECT_NE(run().appInfo->runUrl, first_url);
}

// Adds the store's pictures and a report service that answers at once. The tests bring the window
// to the point where a report is due and then differ in how it closes and in whether the service
// answers.
class WallpaperReportTest : public WallpaperStoreWndTest {
 protected:
  WallpaperReportTest() {
    setenv("VELMO_WALLPAPER_IMAGE_URL", server_.GetUrl("").c_str(), /*overwrite=*/true);
    platform::Bitmap picture(16, 10);
    picture.Fill(0xFF4080C0);
    // Whatever the size of the test's screen.
    for (const char* resolution : {"1280_800", "1024_768", "1366_768", "1440_900"}) {
      server_.Serve(
          "/pc/wallpaper/pic/12/" + std::string(resolution) + ".jpg",
          {.body = picture.Encode(platform::PictureFormat::kJpeg).value(), .type = "image/jpeg"});
    }
    server_.Serve("/velmo2app_wallpaper_report", {.body = "ok", .type = "text/plain"});
  }

  // Opens the store, and has its page set the store wallpaper 12.
  void ApplyStoreWallpaper() {
    ASSERT_TRUE(Run(kWallpaperStoreId));
    // The page tells its token after taking its key, so its script is running by now and can be
    // given a further command.
    ASSERT_TRUE(WaitToHear("token=1"));
    FindWindow(kWallpaperStoreId)
        ->current_browser()
        ->ExecuteScript(
            uR"(window.velmoCallPlugin('s', 'SetWallpaper',
            '{"picType":0,"imageType":1,"id":12,"name":"海","ids":"[12]"}'))");
    // The default picture that the page sets on loading, and then the store's.
    ASSERT_TRUE(WaitUntil([&] { return host_.GetCalls(u"SetVelmoBkg").size() == 2; }));
  }

  std::vector<test::Request> Reports() const { return RequestsFor("/velmo2app_wallpaper_report"); }
};

TEST_F(WallpaperReportTest, IsSentWhenTheUserClosesTheStore) {
  ApplyStoreWallpaper();
  platform::DestroyWindow(run().frameWnd);
  // Destroying the window only starts the report, so its arrival has to be waited for.
  ASSERT_TRUE(WaitUntil([&] { return Reports().size() == 1; }));
  EXPECT_EQ(Reports()[0].query,
            "tag=99999&uin=10001&clientkey=wallpaper-key&keyindex=18&picid=12&picname=%E6%B5%B7");
  // The server has the request before the runtime has the answer, so the count of pending reports
  // falls a little later and needs a wait of its own.
  EXPECT_TRUE(WaitUntil([] { return GetPendingWallpaperReports() == 0; }));
}

TEST_F(WallpaperReportTest, IsSentWhenTheWindowsCloseForTheExitAndWaitedFor) {
  ApplyStoreWallpaper();
  Exit();
  // Ten seconds is a limit, not a delay: with a service that answers, the call returns once the
  // report is done, and the count is checked straight after it.
  FinishWallpaperReports(std::chrono::seconds(10));
  EXPECT_EQ(GetPendingWallpaperReports(), 0u);
  EXPECT_THAT(Reports(), testing::SizeIs(1));
}

TEST_F(WallpaperReportTest, AServiceThatKeepsSilentHoldsTheExitOnlyBriefly) {
  // Takes the place of the "ok" answer that the fixture set for the same path.
  server_.Serve("/velmo2app_wallpaper_report", {.ending = test::Response::Ending::kSilent});
  ApplyStoreWallpaper();
  Exit();
  // Closing the windows does not itself wait for the report, which is still under way here.
  ASSERT_EQ(GetPendingWallpaperReports(), 1u);
  const auto start = std::chrono::steady_clock::now();
  FinishWallpaperReports(std::chrono::milliseconds(300));
  const auto waited = std::chrono::steady_clock::now() - start;
  // No answer comes, so the whole limit of 300 ms has to pass. The upper bound leaves room for a
  // slow machine while still showing that the wait ends.
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::seconds(2));
  // Running out of time ends the wait, not the report, which still counts as pending.
  EXPECT_EQ(GetPendingWallpaperReports(), 1u);
}

TEST_F(WallpaperStoreWndTest, ReportsItsMaximisingBeforeTheCodeItself) {
  ASSERT_TRUE(Run(kWallpaperStoreId));
  // Drops the calls made while the store opened, so that the list below holds the codes of the two
  // messages alone.
  host_.calls.clear();
  bool handled = true;
  // Calls the window directly, because SendToWindow has no way to pass a payload.
  FindWindow(kWallpaperStoreId)
      ->OnAppMessage({.id = kMsgReportCode, .payload = std::u16string_view(u"0X8001DF4")}, handled);
  FindWindow(kWallpaperStoreId)
      ->OnAppMessage({.id = kMsgReportCode, .payload = std::u16string_view(u"0x8001df5")}, handled);
  // Two messages give three codes: the first one, though written in upper case, draws 0x8001e36
  // ahead of itself, and the second passes through alone. Both keep the spelling they came with.
  EXPECT_THAT(host_.GetReportCodes(), ElementsAre(u"0x8001e36", u"0X8001DF4", u"0x8001df5"));
}

TEST_F(WallpaperStoreWndTest, DoesNotOpenWithoutTheShellsRecord) {
  // With the record gone, the fake host's answer to QueryAppInfoEx is empty.
  host_.app_infos.erase(kWallpaperStoreId);
  EXPECT_FALSE(Run(kWallpaperStoreId));
  EXPECT_EQ(FindWindow(kWallpaperStoreId), nullptr);
}

}  // namespace
}  // namespace velmo
