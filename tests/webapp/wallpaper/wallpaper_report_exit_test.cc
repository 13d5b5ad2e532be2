// The wallpaper report of a store wallpaper, when the shell exits with the store open.

#include <gmock/gmock.h>

#include "platform/graphics/bitmap.h"
#include "sdk/inc/run_info.h"
#include "tests/support/wait.h"
#include "tests/webapp/windows/shell_fixture.h"

namespace velmo {
namespace {

using test::WaitUntil;

// Runs the whole shell against the test server, with a store page that applies a picture as soon
// as its script runs. Each test sets how the service answers the report before it calls Start,
// waits until the picture has reached the host, then ends the shell and counts the report
// requests.
class WallpaperReportAtExit : public test::ShellEndToEnd {
 protected:
  WallpaperReportAtExit() {
    platform::Bitmap picture(16, 10);
    picture.Fill(0xFF4080C0);
    // The store's picture for the private desktop's size.
    server_.Serve(
        "/pc/wallpaper/pic/7/1280_800.jpg",
        {.body = picture.Encode(platform::PictureFormat::kJpeg).value(), .type = "image/jpeg"});
    // The settings page's full URL is joined straight onto the VM page's path, as it is in the
    // store's run URL.
    server_.Serve("/vm.html" + server_.GetUrl("/wallpapersetting/index.html"),
                  {.body = "<!doctype html><title>wallpapers</title><script>"
                           "window.velmoCallPlugin('1', 'SetWallpaper', "
                           R"('{"picType":0,"imageType":1,"id":7,"name":"海","ids":"[7]"}');)"
                           "</script>"});
  }

  std::vector<test::Request> Reports() const {
    return server_.GetRequests("/velmo2app_wallpaper_report");
  }
};

TEST_F(WallpaperReportAtExit, IsSentBeforeTheShellEnds) {
  server_.Serve("/velmo2app_wallpaper_report", {.body = "ok", .type = "text/plain"});
  Start({.id = kWallpaperStoreId}, "");
  // The host sets the store's picture once it has come.
  ASSERT_TRUE(WaitUntil([&] { return !Traced("SetVelmoBkg").empty(); }));
  // Applying the picture sends nothing yet; the report waits for the store to close, which the
  // exit brings about.
  EXPECT_THAT(Reports(), testing::IsEmpty());
  ExpectCleanExit();
  ASSERT_THAT(Reports(), testing::SizeIs(1));
  EXPECT_EQ(Reports()[0].query,
            "tag=99999&uin=10001&clientkey=e2e-key&keyindex=18&picid=7&picname=%E6%B5%B7");
}

TEST_F(WallpaperReportAtExit, AServiceThatKeepsSilentDoesNotKeepTheShell) {
  server_.Serve("/velmo2app_wallpaper_report", {.ending = test::Response::Ending::kSilent});
  Start({.id = kWallpaperStoreId}, "");
  ASSERT_TRUE(WaitUntil([&] { return !Traced("SetVelmoBkg").empty(); }));
  ExpectCleanExit();
  // The request arrived although its answer never does, so the clean exit did not depend on an
  // answer.
  EXPECT_THAT(Reports(), testing::SizeIs(1));
}

}  // namespace
}  // namespace velmo
