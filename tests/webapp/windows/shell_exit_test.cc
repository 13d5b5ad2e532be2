// The shell's exit while something is under way: a load, a download, a menu's or a box's own loop,
// full screen. Each must end as a quiet exit does.

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "sdk/inc/run_info.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop.h"
#include "tests/support/private_home.h"
#include "tests/support/wait.h"
#include "tests/webapp/windows/shell_fixture.h"

namespace velmo {
namespace {

using test::WaitUntil;

// The store's pictures for the private desktop's size.
constexpr char kPicture[] = "/pc/wallpaper/pic/7/1280_800.jpg";

class ShellExit : public test::ShellEndToEnd {
 protected:
  // Opens the wallpaper store, whose page sends the plug-in one command.
  void StartWallpaperStore(const std::string& command, const std::string& request) {
    server_.Serve("/vm.html" + server_.GetUrl("/wallpapersetting/index.html"),
                  {.body = "<!doctype html><title>wallpapers</title><script>"
                           "window.velmoCallPlugin('1', '" +
                           command + "', '" + request + "');</script>"});
    Start({.id = kWallpaperStoreId}, "");
  }

  // The files below the home folder whose name begins with this.
  static std::vector<std::filesystem::path> FindHomeFiles(const std::string& name) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::GetHome())) {
      if (entry.path().filename().string().starts_with(name)) found.push_back(entry.path());
    }
    return found;
  }
};

TEST_F(ShellExit, WhileTheServerHoldsThePageBack) {
  Start({.page_ending = test::Response::Ending::kSilent}, "");
  ASSERT_TRUE(WaitUntil([&] { return PageLoads() > 0; }));
  ExpectCleanExit();
}

TEST_F(ShellExit, DuringAWallpaperDownloadLeavesNoPartOfThePicture) {
  server_.Serve(kPicture, {.body = std::string(4096, 'x'),
                           .type = "image/jpeg",
                           .headers = {{"Content-Length", "1048576"}},
                           .ending = test::Response::Ending::kStall});
  StartWallpaperStore("SetWallpaper", R"({"picType":0,"imageType":1,"id":7,"ids":"[7]"})");
  // The picture is being written, under a name of its own until it is whole.
  ASSERT_TRUE(WaitUntil([&] { return !FindHomeFiles("7.jpg").empty(); }));
  ExpectCleanExit();
  EXPECT_THAT(FindHomeFiles("7.jpg"), testing::IsEmpty())
      << "a picture cut off is left behind, perhaps to be taken for a whole one";
}

TEST_F(ShellExit, UnderTheWallpaperStoresMessageBox) {
  StartWallpaperStore("SetWallpaper", R"({"picType":0,"imageType":2,"id":7,"ids":"[7]"})");
  ASSERT_TRUE(WaitUntil([&] { return !FindWindow("^温馨提示$").empty(); }));
  ExpectCleanExit();
  EXPECT_THAT(server_.GetRequests(kPicture), testing::IsEmpty()) << "the box was not answered";
}

TEST_F(ShellExit, UnderThePictureChooserAfterEscapeClosedTheFirst) {
  // The page asks twice; the second chooser opens once the first has been closed.
  StartWallpaperStore("ShowChoosePic", "{}');window.velmoCallPlugin('2', 'ShowChoosePic', '{}");
  const std::string title = "^请选择要打开的图片$";
  ASSERT_TRUE(WaitUntil([&] { return !FindWindow(title).empty(); }));
  const std::string first = FindWindow(title);
  test::RunTool({"xdotool", "windowactivate", "--sync", first, "key", "Escape"});
  ASSERT_TRUE(WaitUntil([&] {
    const std::string now = FindWindow(title);
    return !now.empty() && now != first;
  })) << "the first chooser did not close, or the second did not open";
  EXPECT_EQ(shell_->GetErrors().find("CRITICAL"), std::string::npos) << shell_->GetErrors();
  ExpectCleanExit();
  EXPECT_EQ(shell_->GetErrors().find("CRITICAL"), std::string::npos) << shell_->GetErrors();
}

TEST_F(ShellExit, WhileTheFeedbackMenuIsOpen) {
  Start({}, "");
  ASSERT_TRUE(WaitToHear("200002001:ready"));
  const std::string window = FindWindow("^Probe$");
  ASSERT_FALSE(window.empty());
  const std::string before = test::RunTool({"xdotool", "search", "--onlyvisible", "--name", ""});
  // The feedback button is the third from the bottom bar's right end, after share and rate.
  const platform::Rect frame = GetWindowRect(window);
  test::RunTool({"xdotool", "mousemove", std::to_string(frame.right - 174),
                 std::to_string(frame.bottom - 11), "click", "1"});
  ASSERT_TRUE(WaitUntil([&] {
    return test::RunTool({"xdotool", "search", "--onlyvisible", "--name", ""}) != before;
  })) << "the menu did not open";
  ExpectCleanExit();
}

TEST_F(ShellExit, InFullScreen) {
  Start({.extra_script = "velmo.window.fullScreen(key);"}, "");
  ASSERT_TRUE(WaitToHear("200002001:ready"));
  const std::string window = FindWindow("^Probe$");
  ASSERT_TRUE(WaitUntil([&] { return GetWindowRect(window).width() >= test::kDesktopSize.width; }));
  ExpectCleanExit();
}

}  // namespace
}  // namespace velmo
