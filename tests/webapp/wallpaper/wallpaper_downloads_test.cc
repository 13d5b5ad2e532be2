#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>

#include "platform/base/files.h"
#include "platform/base/key_value_storage.h"
#include "platform/graphics/bitmap.h"
#include "tests/webapp/wallpaper/picture_files.h"
#include "tests/webapp/wallpaper/wallpaper_plugin_fixture.h"
#include "webapp/wallpaper/wallpaper_report.h"

namespace velmo::test {
namespace {

using platform::Json;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

std::string JpegBytes() {
  platform::Bitmap picture(16, 10);
  picture.Fill(0xFF4080C0);
  return picture.Encode(platform::PictureFormat::kJpeg).value();
}

class WallpaperDownloadsTest : public WallpaperPluginTest {
 protected:
  void ServePicture(uint32_t id, std::string_view extension = ".jpg") {
    server.Serve("/pc/wallpaper/pic/" + std::to_string(id) + "/1440_900" + std::string(extension),
                 {.body = JpegBytes(), .type = "image/jpeg"});
  }
  void ServeThumbnail(uint32_t id) {
    server.Serve("/pc/wallpaper/pic/" + std::to_string(id) + "/thumb.jpg",
                 {.body = JpegBytes(), .type = "image/jpeg"});
  }

  // The events that reached the page, as (ret, percent).
  std::vector<std::pair<int, int>> Progress() const {
    std::vector<std::pair<int, int>> progress;
    for (const auto& event : velmo.events) {
      EXPECT_EQ(event.name, "wallpaper.setWallpaper");
      const Json data = Json::Parse(event.text).Get("result").Get("data");
      progress.emplace_back(*data.Get("ret").AsInteger(), *data.Get("percent").AsInteger());
    }
    return progress;
  }

  bool WaitForFinalEvent() {
    return WaitUntil([&] { return !velmo.fired.empty(); });
  }

  std::u16string Downloaded(uint32_t id, std::u16string_view extension = u".jpg") const {
    return GetAllUsersDataFolder() + u"Wallpaper\\" + NumberToWide(id) + std::u16string(extension);
  }
};

TEST_F(WallpaperDownloadsTest, DownloadsEveryIdThenSetsThemAll) {
  for (uint32_t id : {7u, 8u, 9u}) ServePicture(id);
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":7,"name":"海","time":30,"repeatType":2,)"
                        R"("ids":"[7,7,8,9]"})");
  ASSERT_TRUE(WaitForFinalEvent());

  const auto progress = Progress();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), std::pair(2, 0));
  EXPECT_EQ(progress.back(), std::pair(0, 100));
  EXPECT_EQ(Json::Parse(velmo.fired.back().text).Get("cmd").AsString(), "wallpaper.setWallpaper");
  EXPECT_EQ(velmo.fired.back().text, velmo.events.back().text);
  EXPECT_EQ(Json::Parse(velmo.fired.back().text).Get("seq").AsString(), "s1");

  // The first picture at once, then all of them.
  const auto backgrounds = Backgrounds();
  ASSERT_THAT(backgrounds, SizeIs(2));
  EXPECT_THAT(backgrounds[0].paths, ElementsAre(Downloaded(7)));
  EXPECT_THAT(backgrounds[1].paths, ElementsAre(Downloaded(7), Downloaded(8), Downloaded(9)));
  EXPECT_EQ(backgrounds[1].interval, 30000u);
  EXPECT_EQ(backgrounds[1].style, 2u);

  // The same id again is already set.
  velmo.events.clear();
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":7,"ids":"[7]"})");
  EXPECT_THAT(velmo.events, IsEmpty());

  MakePlugin();
  EXPECT_EQ(plugin->settings_id(), 7);
  Send(u"GetHistoryPic");
  const auto entries = LastReply().Get("result").Get("data").Get("data").GetItems();
  ASSERT_THAT(entries, SizeIs(1));
  EXPECT_EQ(entries[0].Get("name").AsString(), "海");
  EXPECT_THAT(entries[0].Get("pics").GetItems(), SizeIs(3));
}

TEST_F(WallpaperDownloadsTest, QueuesAnIdThatComesBackAndCutsAnOverlongList) {
  for (uint32_t id : {7u, 8u, 20u, 21u}) ServePicture(id);
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":7,"ids":"[7,8,7]"})");
  ASSERT_TRUE(WaitForFinalEvent());
  EXPECT_EQ(Progress().back(), std::pair(0, 100));
  EXPECT_THAT(Backgrounds().back().paths, ElementsAre(Downloaded(7), Downloaded(8), Downloaded(7)));

  std::string ids = "[";
  for (int id = 20; id < 170; ++id) ids += std::to_string(id) + (id < 169 ? "," : "]");
  velmo.fired.clear();
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":20,"ids":")" + ids + R"("})");
  ASSERT_TRUE(WaitForFinalEvent());
  EXPECT_EQ(Progress().back(), std::pair(0, 100));
  EXPECT_THAT(Backgrounds().back().paths, ElementsAre(Downloaded(20), Downloaded(21)));
}

TEST_F(WallpaperDownloadsTest, ReportsWhatAnOnlineUserApplied) {
  host.SetReply(u"GetLoginStatu", uint32_t{2});
  setenv("VELMO_APPSTORE_CGI_URL", "http://cgi.test", 1);
  ServePicture(12);
  server.Serve("/velmo2app_wallpaper_report", {.body = "ok"});
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":12,"name":"a b&c","ids":"[12]"})");
  ASSERT_TRUE(WaitForFinalEvent());
  plugin->Teardown();
  plugin.reset();
  ASSERT_TRUE(WaitUntil([] { return GetPendingWallpaperReports() == 0; }));

  const auto reports = server.GetRequests("/velmo2app_wallpaper_report");
  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_EQ(reports[0].host, "login.localhost");
  EXPECT_EQ(reports[0].query,
            "tag=99999&uin=10001&clientkey=secret-key&keyindex=18&picid=12&picname=a%20b%26c");
  EXPECT_EQ(reports[0].headers.at("referer"), "http://cgi.test");
}

TEST_F(WallpaperDownloadsTest, AFailedDownloadSetsNothingAndMayBeTriedAgain) {
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":30,"ids":"[30]"})");
  ASSERT_TRUE(WaitForFinalEvent());
  EXPECT_EQ(Progress().back(), std::pair(1, 100));
  ASSERT_THAT(dialogs->shown, SizeIs(1));
  EXPECT_EQ(dialogs->shown[0].text, u"连接失败，请确认网络后再试！");
  EXPECT_TRUE(dialogs->shown[0].icon.ends_with(u"ErrorIcon\\icon_Error_big.png"));
  EXPECT_THAT(Backgrounds(), IsEmpty());
  EXPECT_FALSE(platform::FileExists(Downloaded(30)));

  ServePicture(30);
  velmo.fired.clear();
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":30,"ids":"[30]"})");
  ASSERT_TRUE(WaitForFinalEvent());
  EXPECT_EQ(Progress().back(), std::pair(0, 100));
  EXPECT_THAT(Backgrounds(), SizeIs(1));
}

TEST_F(WallpaperDownloadsTest, PicturesThatCameButWereNotSetFailTheRunWithoutTheNetworkBox) {
  ServePicture(40);
  host.SetReply(u"SetVelmoBkg", false);
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":40,"ids":"[40]"})");
  ASSERT_TRUE(WaitForFinalEvent());
  EXPECT_EQ(Progress().back(), std::pair(1, 100));
  EXPECT_THAT(dialogs->shown, IsEmpty());
  MakePlugin();
  EXPECT_EQ(plugin->settings_id(), 0);
}

TEST_F(WallpaperDownloadsTest, AFailedRunEntersNothing) {
  server.Serve("/pc/wallpaper/pic/31/1440_900.jpg",
               {.body = "partial", .ending = Response::Ending::kCutOff});
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":31,"ids":"[31]"})");
  ASSERT_TRUE(WaitForFinalEvent());
  EXPECT_EQ(Progress().back().first, 1);
  MakePlugin();
  EXPECT_EQ(plugin->settings_id(), 0);
  Send(u"GetHistoryPic");
  EXPECT_EQ(LastReply().Get("result").Get("data").Get("ret").AsInteger(), 1);
}

TEST_F(WallpaperDownloadsTest, CountsProgressOverAllIdsAndNeverSaysDoneEarly) {
  ServePicture(1);
  // Half of what the second promises comes, and then nothing.
  server.Serve("/pc/wallpaper/pic/2/1440_900.jpg",
               {.body = std::string(5000, 'x'), .ending = Response::Ending::kStall});
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":1,"ids":"[1,2,3]"})");
  // Two ids done and half of the third: (50 + 200) / 4.
  ASSERT_TRUE(WaitUntil([&] { return !Progress().empty() && Progress().back().second == 62; }));
  EXPECT_THAT(velmo.fired, IsEmpty());
  plugin->Teardown();
  const size_t events = velmo.events.size();
  EXPECT_FALSE(
      WaitUntil([&] { return velmo.events.size() > events; }, std::chrono::milliseconds(1500)));
}

TEST_F(WallpaperDownloadsTest, ARunWithoutIdsEndsTheOneItCancels) {
  server.Serve("/pc/wallpaper/pic/5/1440_900.jpg",
               {.body = std::string(5000, 'x'), .ending = Response::Ending::kStall});
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":5,"ids":"[5]"})");
  ASSERT_TRUE(WaitUntil([&] { return !Progress().empty() && Progress().back().second > 0; }));
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":6})");
  const size_t events = velmo.events.size();
  EXPECT_FALSE(
      WaitUntil([&] { return velmo.events.size() > events; }, std::chrono::milliseconds(1500)));
  EXPECT_THAT(velmo.fired, IsEmpty());
}

// A store download that the server holds until the test lets it go. The server's thread may
// still be inside the handler when the test has moved on, so the handler keeps what it waits on.
class HeldDownload {
 public:
  HeldDownload(TestServer& server, uint32_t id) {
    server.Handle("/pc/wallpaper/pic/" + std::to_string(id) + "/1440_900.jpg",
                  [state = state_](const Request&) {
                    std::unique_lock lock(state->mutex);
                    state->arrived = true;
                    state->changed.notify_all();
                    state->changed.wait(lock, [&] { return state->released; });
                    return Response{.body = JpegBytes(), .type = "image/jpeg"};
                  });
  }
  ~HeldDownload() { Release(); }

  // The main loop runs meanwhile: it is what sends the request.
  bool WaitForArrival() {
    return WaitUntil([&] {
      std::lock_guard lock(state_->mutex);
      return state_->arrived;
    });
  }
  void Release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false;
    bool released = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(WallpaperDownloadsTest, ALaterRequestEndsARunningStoreRun) {
  const std::u16string local = WritePicture("mine/local.png", 8, 8, 0x102030);
  const std::string set_local =
      R"({"urls":"[\")" + platform::WideToUtf8(local) + R"(\"]","name":"mine","time":5})";
  for (const auto& later : {std::pair{u"SetWallpaper", set_local},
                            {u"SetDefaultWallpaper", std::string("{}")},
                            {u"SetHistoryPic", std::string(R"({"id":1})")}}) {
    SCOPED_TRACE(platform::WideToUtf8(later.first));
    velmo.events.clear();
    velmo.fired.clear();
    HeldDownload held(server, 80);
    Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":80,"name":"store","ids":"[80]"})",
         u"store");
    ASSERT_TRUE(held.WaitForArrival());
    ASSERT_TRUE(WaitUntil([&] { return !velmo.events.empty(); }));
    Send(later.first, later.second, u"later");
    const size_t events = velmo.events.size();
    held.Release();

    // Nothing more of the store run reaches the page or the desktop, and nothing of it is left.
    EXPECT_FALSE(
        WaitUntil([&] { return velmo.events.size() > events; }, std::chrono::milliseconds(1500)));
    for (const auto& fired : velmo.fired) EXPECT_NE(fired.name, "wallpaper.setWallpaper");
    for (const Background& background : Backgrounds()) {
      EXPECT_THAT(background.paths, testing::Not(testing::Contains(Downloaded(80))));
    }
    EXPECT_TRUE(WaitUntil(
        [] { return platform::ListFiles(GetAllUsersDataFolder() + u"Wallpaper").empty(); }));
    // What the later request applied enters the history.
    MakePlugin();
  }

  Send(u"GetHistoryPic");
  std::vector<std::string> names;
  for (const Json& entry : LastReply().Get("result").Get("data").Get("data").GetItems()) {
    names.push_back(entry.Get("name").AsString().value_or("?"));
  }
  EXPECT_THAT(names, ElementsAre("mine", "系统壁纸"));
}

TEST_F(WallpaperDownloadsTest, ALocalPictureAfterAStoreOneEntersAsALocalPicture) {
  ServePicture(90);
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":90,"name":"store","ids":"[90]"})");
  ASSERT_TRUE(WaitForFinalEvent());
  MakePlugin();
  EXPECT_EQ(plugin->settings_id(), 90);

  const std::u16string local = WritePicture("mine/after.png", 8, 8, 0x102030);
  Send(u"SetWallpaper",
       R"({"urls":"[\")" + platform::WideToUtf8(local) + R"(\"]","name":"after"})");
  EXPECT_EQ(plugin->settings_id(), 0);
  MakePlugin();
  Send(u"GetHistoryPic");
  const auto entries = LastReply().Get("result").Get("data").Get("data").GetItems();
  ASSERT_THAT(entries, SizeIs(2));
  EXPECT_EQ(entries[0].Get("name").AsString(), "after");
  EXPECT_EQ(plugin->settings_id(), 0);

  // The store picture may be set again from the store, at once from the file it left.
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":90,"name":"store","ids":"[90]"})");
  EXPECT_THAT(Backgrounds().back().paths, ElementsAre(Downloaded(90)));
}

TEST_F(WallpaperDownloadsTest, PicturesOnDiskNeedNoEventButEndARunAtOneHundred) {
  ASSERT_TRUE(platform::CreateFolder(GetAllUsersDataFolder() + u"Wallpaper"));
  ASSERT_TRUE(platform::ReplaceFile(Downloaded(50), JpegBytes()));
  ASSERT_TRUE(platform::ReplaceFile(Downloaded(52), JpegBytes()));
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":50,"ids":"[50]"})");
  EXPECT_THAT(Backgrounds(), SizeIs(1));
  EXPECT_FALSE(WaitUntil([&] { return !velmo.events.empty(); }, std::chrono::milliseconds(1500)));

  ServePicture(51);
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":51,"ids":"[51,52]"})");
  ASSERT_TRUE(WaitForFinalEvent());
  EXPECT_EQ(Progress().back(), std::pair(0, 100));
  EXPECT_THAT(Backgrounds().back().paths, ElementsAre(Downloaded(51), Downloaded(52)));
}

TEST_F(WallpaperDownloadsTest, AsksOnceBeforeAnAnimatedWallpaper) {
  ServeThumbnail(60);
  ServePicture(60, ".gif");
  dialogs->answers = {WallpaperDialogs::kCancel, WallpaperDialogs::kOkNeverAgain};
  const char* request = R"({"picType":0,"imageType":2,"id":60,"name":"动","ids":"[60]"})";
  Send(u"SetWallpaper", request);
  ASSERT_THAT(dialogs->shown, SizeIs(1));
  EXPECT_EQ(dialogs->shown[0].title, u"温馨提示");
  EXPECT_EQ(dialogs->shown[0].buttons, WallpaperDialogs::kOkCancel);
  EXPECT_THAT(server.GetRequests(), IsEmpty());

  Send(u"SetWallpaper", request);
  ASSERT_TRUE(WaitForFinalEvent());
  EXPECT_THAT(dialogs->shown, SizeIs(2));
  EXPECT_THAT(Backgrounds().back().paths, ElementsAre(Downloaded(60, u".gif")));
  const platform::StorageHandle storage = platform::OpenKeyValueStorage(
      platform::WideToUtf8(GetAccountDataFolder(10001) + u"wallpaper.dat"));
  uint32_t never_ask = 0;
  platform::GetDword(*storage, "ShowAnimationMsg", never_ask);
  EXPECT_EQ(never_ask, 1u);

  // Entered with the thumbnail that came with it.
  MakePlugin();
  Send(u"GetHistoryPic");
  const auto entries = LastReply().Get("result").Get("data").Get("data").GetItems();
  ASSERT_THAT(entries, SizeIs(1));
  EXPECT_EQ(entries[0].Get("imageType").AsInteger(), 3);
  EXPECT_TRUE(entries[0].Get("pics").GetItems()[0].Get("url").AsString()->ends_with("60.gif"));

  ServeThumbnail(61);
  ServePicture(61, ".swf");
  Send(u"SetWallpaper", R"({"picType":0,"imageType":3,"id":61,"ids":"[61]"})");
  ASSERT_TRUE(WaitForFinalEvent());
  EXPECT_THAT(dialogs->shown, SizeIs(2));
}

TEST_F(WallpaperDownloadsTest, TheQuestionSurvivesTheWindowClosingUnderIt) {
  dialogs->during = [&] {
    windows.open = false;
    plugin->Teardown();
  };
  Send(u"SetWallpaper", R"({"picType":0,"imageType":3,"id":70,"ids":"[70]"})");
  EXPECT_THAT(dialogs->shown, SizeIs(1));
  EXPECT_THAT(server.GetRequests(), IsEmpty());
  EXPECT_THAT(velmo.events, IsEmpty());
}

TEST(WallpaperStoreUrls, PickTheScreensResolution) {
  EXPECT_EQ(GetStoreResolution(1366, 768), u"1366_768");
  EXPECT_EQ(GetStoreResolution(1280, 800), u"1280_800");
  EXPECT_EQ(GetStoreResolution(1920, 1080), u"1440_900");
  EXPECT_EQ(GetStoreResolution(0, 0), u"1440_900");
}

}  // namespace
}  // namespace velmo::test
