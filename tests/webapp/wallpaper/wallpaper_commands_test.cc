/*
 * Drives the wallpaper plugin as a page would, with a command name, JSON arguments and a sequence
 * passed to Send, and checks what comes out: replies in velmo.fired, backgrounds and reports at
 * the fake host, message boxes in the fake dialogs. Commands that are refused are mostly
 * recognised by the absence of a reply. A background that was set enters the history only when the
 * plugin is replaced, so tests that need history entries call MakePlugin after setting one.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/base/files.h"
#include "platform/graphics/bitmap.h"
#include "tests/webapp/wallpaper/picture_files.h"
#include "tests/webapp/wallpaper/wallpaper_plugin_fixture.h"
#include "webapp/wallpaper/picture_names.h"
#include "webapp/wallpaper/wallpaper_helpers.h"

namespace velmo::test {
namespace {

using platform::Json;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// A reply takes its sequence from what is kept under the command's table name, not from the call
// being answered. That is why "other", sent with a differently spelt name, is never seen and the
// third reply still carries "第二".
TEST_F(WallpaperPluginTest, AnswersWithTheLatestSequenceUnderTheCommandsOwnName) {
  Send(u"GetHistoryPic", "", u"first");
  Send(u"GetHistoryPic", "", u"第二");
  ASSERT_THAT(velmo.fired, SizeIs(2));
  // Printed by json-c as the progress events are.
  EXPECT_EQ(velmo.fired.back().text,
            R"({ "result": { "data": { "data": [ ], "ret": 1 } }, "type": "client_callback", )"
            R"("cmd": "GetHistoryPic", "seq": "第二" })");

  // Carried out in another letter case, but with no sequence kept under the table's name.
  Send(u"setdefaultwallpaper");
  EXPECT_THAT(Backgrounds(), SizeIs(1));
  Send(u"getHISTORYpic", "", u"other");
  EXPECT_THAT(velmo.fired, SizeIs(3));
  EXPECT_EQ(LastReply().Get("seq").AsString(), "第二");

  Send(u"NoSuchCommand");
  // Only standard JSON is read.
  for (std::string_view broken :
       {"", "{", "[1]", R"({"id":"x"})", R"({"id":0,})", R"({'id':0})", R"({id:0})"}) {
    Send(u"SetHistoryPic", broken);
  }
  // The outer object is valid here. The stray comma is in the list carried as text in ids, which
  // is read just as strictly, so nothing is requested from the server.
  Send(u"SetWallpaper", R"({"picType":0,"imageType":1,"id":3,"ids":"[3,]"})");
  EXPECT_THAT(server.GetRequests(), IsEmpty());
  EXPECT_THAT(velmo.fired, SizeIs(3));
  EXPECT_THAT(Backgrounds(), SizeIs(1));
}

TEST_F(WallpaperPluginTest, ChoosesUpToTwentyStillPictures) {
  std::vector<std::u16string> chosen;
  for (int i = 0; i < 25; ++i) {
    const std::string name = "pics/" + std::to_string(i) + (i % 2 ? ".jpeg" : ".PNG");
    chosen.push_back(WriteHomeFile(name, "picture").u16string());
  }
  // One byte below the limit of 5,000,000, so still accepted.
  chosen[3] = WriteHomeFile("pics/big.jpg", std::string(4'999'999, 'x')).u16string();
  // A missing file of a refused type in position 25 does no harm, because only the first twenty
  // are looked at.
  chosen[24] = u"/nowhere/not-taken.gif";
  dialogs->chosen = chosen;
  Send(u"ShowChoosePic");

  EXPECT_THAT(dialogs->owners, ElementsAre(FakeWindows::kFrame));
  EXPECT_THAT(host.GetReportCodes(), ElementsAre(u"0x8001e41"));
  const Json data = LastReply().Get("result").Get("data");
  ASSERT_THAT(data.GetItems(), SizeIs(20));
  EXPECT_EQ(data.GetItems()[0].Get("url").AsString(), platform::ToNativePath(chosen[0]));
  EXPECT_EQ(data.GetItems()[0].Get("data").AsString(), Base64Encode("picture"));
  EXPECT_EQ(LastReply().Get("result").Get("ret").AsInteger(), 0);
}

TEST_F(WallpaperPluginTest, RefusesChosenFilesThatAreTooLargeOrNoStillPictures) {
  struct Case {
    std::string name;
    size_t size;
    const char16_t* message;
  };
  // A size of exactly 5,000,000 is already too large, and in "a.jpg.txt" the last extension
  // decides.
  const Case cases[] = {
      {"exact.jpg", 5'000'000, u"图片太大了, 请选择小于5M图片再试"},
      {"moving.gif", 10, u"所选图片格式不符, 请重新选择"},
      {"a.jpg.txt", 10, u"所选图片格式不符, 请重新选择"},
  };
  for (const Case& c : cases) {
    const std::u16string good = WriteHomeFile("ok.bmp", "bmp").u16string();
    // The good picture comes first, yet nothing is sent for it: one refused file refuses the whole
    // choice.
    dialogs->chosen = {good, WriteHomeFile(c.name, std::string(c.size, 'x')).u16string()};
    dialogs->shown.clear();
    Send(u"ShowChoosePic");
    ASSERT_THAT(dialogs->shown, SizeIs(1));
    EXPECT_EQ(dialogs->shown[0].text, c.message);
    EXPECT_EQ(dialogs->shown[0].title, u"提示");
    EXPECT_EQ(dialogs->shown[0].buttons, WallpaperDialogs::kOkOnly);
    EXPECT_TRUE(dialogs->shown[0].icon.ends_with(u"wallpaper\\message.gft"));
  }
  dialogs->chosen = {u"/nowhere/gone.jpg"};
  Send(u"ShowChoosePic");
  // Two, because the box from the loop's last round has not been cleared.
  EXPECT_THAT(dialogs->shown, SizeIs(2));
  EXPECT_THAT(velmo.fired, IsEmpty());
}

// Puts a pipe at standard input, holding a line and with its writing end open, as the shell's input
// is while it waits for a command; and a named pipe that nobody writes to in the home. After some
// seconds it frees whatever reads either, so that a reader stuck on them fails the test rather than
// hanging it.
class PipesNobodyWritesTo {
 public:
  static constexpr auto kRescue = std::chrono::seconds(5);
  static constexpr char kLine[] = "exit\n";

  PipesNobodyWritesTo() {
    mkfifo(named_.c_str(), 0600);
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    // Kept so that the destructor can give the process its real standard input back.
    kept_input_ = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    writer_ = ends[1];
    // The array's size counts the terminating NUL, so 6 - 1 = 5 bytes are written.
    EXPECT_EQ(write(writer_, kLine, sizeof kLine - 1), ssize_t{sizeof kLine - 1});
    rescuer_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (ended_.wait_for(lock, kRescue, [this] { return done_; })) return;
      // Closing the last writing end lets a reader of standard input see the end of the file. The
      // member becomes -1 so that the destructor does not close the descriptor a second time.
      close(std::exchange(writer_, -1));
      // Opening the named pipe for writing releases a reader that is stuck opening it. Without
      // O_NONBLOCK this open would itself wait for a reader; with it, it fails at once when there
      // is none.
      const int opened = open(named_.c_str(), O_WRONLY | O_NONBLOCK);
      if (opened >= 0) close(opened);
    });
  }

  // The flag is set under the mutex so that the rescuer cannot miss it between its check and its
  // wait. Joining comes before writer_ is read, since the rescuer may change it, and before the
  // mutex and condition it uses are destroyed.
  ~PipesNobodyWritesTo() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    rescuer_.join();
    if (writer_ >= 0) close(writer_);
    dup2(kept_input_, STDIN_FILENO);
    close(kept_input_);
  }

  std::u16string named() const { return platform::FromNativePath(named_.native()); }

  // What is still waiting at standard input.
  std::string Unread() const {
    // Without this, reading an empty pipe whose writing end is open would block. The flag applies
    // to the pipe and not to the saved standard input. What is read is consumed, so a second call
    // would not return it again.
    fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
    char bytes[64];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    return got > 0 ? std::string(bytes, got) : std::string();
  }

 private:
  const std::filesystem::path named_ = GetHome() / "pipe.png";
  int kept_input_ = -1;
  int writer_ = -1;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread rescuer_;
};

TEST_F(WallpaperPluginTest, APathToAnythingButARegularFileIsRefusedAtOnce) {
  PipesNobodyWritesTo pipes;
  // The pipe and the link both carry picture extensions, so their names alone would not get them
  // refused.
  const auto link = GetHome() / "link.jpg";
  std::filesystem::create_symlink(platform::ToNativePath(pipes.named()), link);
  for (const std::u16string& path :
       {pipes.named(), platform::FromNativePath(link.native()), std::u16string(u"/dev/stdin"),
        platform::FromNativePath(GetHome().native())}) {
    SCOPED_TRACE(platform::WideToUtf8(path));
    const auto start = std::chrono::steady_clock::now();
    Send(u"EditPic", R"({"url":[")" + platform::ToNativePath(path) + R"("],"beautifyType":2})");
    dialogs->chosen = {path};
    dialogs->shown.clear();
    Send(u"ShowChoosePic");
    // Two seconds is well below kRescue, so a reader that only got free through the rescuer still
    // fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_THAT(dialogs->shown, SizeIs(1));
    EXPECT_EQ(dialogs->shown[0].text, u"所选图片格式不符, 请重新选择");
  }
  EXPECT_THAT(velmo.fired, IsEmpty());
  // The whole line must still be there: no command may have taken input meant for the shell.
  EXPECT_EQ(pipes.Unread(), PipesNobodyWritesTo::kLine);
}

TEST_F(WallpaperPluginTest, ChoosingSurvivesTheWindowClosingUnderTheDialog) {
  dialogs->chosen = {WriteHomeFile("a.jpg", "x").u16string()};
  // Runs while the dialog is up, so the command comes back from it to a closed window and a plugin
  // already torn down. The valid choice must then lead to neither a reply nor a report, and later
  // calls to Invoke return false.
  dialogs->during = [&] {
    windows.open = false;
    plugin->Teardown();
  };
  Send(u"ShowChoosePic");
  EXPECT_THAT(velmo.fired, IsEmpty());
  EXPECT_THAT(host.GetReportCodes(), IsEmpty());
  EXPECT_FALSE(plugin->Invoke(u"s", u"GetHistoryPic", ""));
  EXPECT_THAT(velmo.fired, IsEmpty());
}

TEST_F(WallpaperPluginTest, TheDefaultPictureEntersTheHistoryAtTeardown) {
  Send(u"SetDefaultWallpaper");
  ASSERT_THAT(Backgrounds(), SizeIs(1));
  const Background background = Backgrounds()[0];
  ASSERT_THAT(background.paths, SizeIs(1));
  EXPECT_TRUE(background.paths[0].ends_with(u"webappwin_res\\desktopbkg\\default.jpg"));
  EXPECT_EQ(background.style, 1u);
  EXPECT_EQ(background.interval, 0u);
  EXPECT_EQ(plugin->settings_id(), -1);

  MakePlugin();
  EXPECT_EQ(plugin->settings_id(), -1);
  // Entered as the desktop was given it.
  Send(u"SetHistoryPic", R"({"id":0})");
  EXPECT_EQ(Backgrounds().back().style, 1u);
  EXPECT_EQ(Backgrounds().back().interval, 0u);
  Send(u"GetHistoryPic");
  const Json entries = LastReply().Get("result").Get("data").Get("data");
  ASSERT_THAT(entries.GetItems(), SizeIs(1));
  const Json entry = entries.GetItems()[0];
  // The listing gives the first entry id 1, while SetHistoryPic above addressed the same entry as
  // 0.
  EXPECT_EQ(entry.Get("id").AsInteger(), 1);
  EXPECT_EQ(entry.Get("name").AsString(), "系统壁纸");
  EXPECT_EQ(entry.Get("imageType").AsInteger(), 1);
  ASSERT_THAT(entry.Get("pics").GetItems(), SizeIs(1));
  const Json pic = entry.Get("pics").GetItems()[0];
  EXPECT_TRUE(pic.Get("url").AsString()->ends_with("/0.jpg"));
  // The url names the full copy, but data holds its thumbnail, so the expected bytes come from the
  // thumbnail's path.
  const std::string thumbnail =
      platform::ReadFile(GetThumbnailPath(Utf8ToWide(*pic.Get("url").AsString()))).value_or("");
  EXPECT_EQ(pic.Get("data").AsString(), Base64Encode(thumbnail));
  EXPECT_FALSE(thumbnail.empty());
}

class WallpaperHistoryCommandsTest : public WallpaperPluginTest {
 protected:
  // Three local wallpapers entered one by one: "c" newest.
  void SetUp() override {
    WallpaperPluginTest::SetUp();
    for (const char* name : {"a", "b", "c"}) {
      const std::u16string picture =
          WritePicture(std::string("local/") + name + ".png", 30, 20, 0x20A040);
      // The list in urls is itself JSON inside a JSON string, hence the escaped quotes. The time
      // is in seconds: 30 reaches the host as an interval of 30000.
      Send(u"SetWallpaper", R"({"urls":"[\")" + platform::ToNativePath(picture) +
                                R"(\"]","name":")" + name + R"(","time":30,"repeatType":2})");
      MakePlugin();
    }
    // Drops the traces of the setup, so that the tests count only their own calls and replies.
    host.calls.clear();
    velmo.fired.clear();
  }

  // Sends a command of its own, which replaces LastReply; whatever a test wants from an earlier
  // reply has to be read before calling this.
  std::vector<std::string> ListedNames() {
    Send(u"GetHistoryPic");
    std::vector<std::string> names;
    for (const Json& entry : LastReply().Get("result").Get("data").Get("data").GetItems()) {
      names.push_back(entry.Get("name").AsString().value_or("?"));
    }
    return names;
  }
};

TEST_F(WallpaperHistoryCommandsTest, ListMoveAndDeleteByPosition) {
  EXPECT_THAT(ListedNames(), ElementsAre("c", "b", "a"));

  // Positions count from 0, so 2 is "a"; it moves to the front and "c" and "b" each go back one
  // place.
  Send(u"SetHistoryPic", R"({"id":2})");
  EXPECT_EQ(LastReply().Get("result").Get("data").Get("ret").AsInteger(), 0);
  ASSERT_THAT(Backgrounds(), SizeIs(1));
  EXPECT_EQ(Backgrounds()[0].interval, 30000u);
  EXPECT_EQ(Backgrounds()[0].style, 2u);
  EXPECT_THAT(host.GetReportCodes(), ElementsAre(u"0x8001e56"));
  EXPECT_THAT(ListedNames(), ElementsAre("a", "c", "b"));

  // A free slot stays where it is; the front entry is set again.
  Send(u"SetHistoryPic", R"({"id":7})");
  EXPECT_EQ(LastReply().Get("result").Get("data").Get("ret").AsInteger(), 0);
  EXPECT_THAT(ListedNames(), ElementsAre("a", "c", "b"));

  Send(u"DeleteHistoryPic", R"({"id":1})");
  const Json urls = LastReply().Get("result").Get("data").Get("urls");
  ASSERT_THAT(urls.GetItems(), SizeIs(1));
  EXPECT_TRUE(urls.GetItems()[0].AsString()->ends_with("/LastDel/0.png"));
  EXPECT_THAT(ListedNames(), ElementsAre("a", "b"));
  // A position past the end deletes nothing, but the reply still names the picture deleted last.
  Send(u"DeleteHistoryPic", R"({"id":21})");
  EXPECT_EQ(LastReply().Get("result").Get("data").Get("urls").GetItems().size(), 1u);
  EXPECT_THAT(ListedNames(), ElementsAre("a", "b"));
}

TEST_F(WallpaperHistoryCommandsTest, AnEntryWithoutPicturesLeavesWhileListed) {
  Send(u"GetHistoryPic");
  const std::string middle = *LastReply()
                                  .Get("result")
                                  .Get("data")
                                  .Get("data")
                                  .GetItems()[1]
                                  .Get("pics")
                                  .GetItems()[0]
                                  .Get("url")
                                  .AsString();
  for (const auto& file : platform::ListFiles(platform::GetParentPath(Utf8ToWide(middle)))) {
    platform::DeleteFile(file);
  }
  Send(u"GetHistoryPic");
  const auto entries = LastReply().Get("result").Get("data").Get("data").GetItems();
  // The listing that finds "b" empty removes it and answers with "c" alone. "a" has meanwhile
  // moved up a place and is back in the next listing.
  ASSERT_THAT(entries, SizeIs(1));
  EXPECT_EQ(entries[0].Get("id").AsInteger(), 1);
  EXPECT_THAT(ListedNames(), ElementsAre("c", "a"));
}

TEST_F(WallpaperHistoryCommandsTest, ReappliedEntriesAreNotEnteredAgain) {
  Send(u"SetHistoryPic", R"({"id":0})");
  // Replacing the plugin would enter a newly set wallpaper; one that came from the history must
  // not appear twice.
  MakePlugin();
  EXPECT_THAT(ListedNames(), ElementsAre("c", "b", "a"));
}

TEST_F(WallpaperPluginTest, SetsLocalPicturesOrSaysThatNothingWasSet) {
  const std::u16string a = WritePicture("l/a.png", 8, 8, 0x112233);
  const std::u16string b = WritePicture("l/b.jpg", 8, 8, 0x112233, platform::PictureFormat::kJpeg);
  Send(u"SetWallpaper", R"({"urls":"[\")" + platform::WideToUtf8(a) + R"(\",\")" +
                            platform::WideToUtf8(b) + R"(\"]","time":30,"repeatType":4})");
  EXPECT_EQ(LastReply().Get("result").Get("data").Get("ret").AsInteger(), 0);
  ASSERT_THAT(Backgrounds(), SizeIs(1));
  EXPECT_THAT(Backgrounds()[0].paths, ElementsAre(a, b));
  EXPECT_EQ(Backgrounds()[0].interval, 30000u);
  EXPECT_EQ(Backgrounds()[0].style, 4u);

  std::string thirty;
  for (int i = 0; i < 30; ++i)
    thirty += (i ? R"(,\")" : R"(\")") + platform::WideToUtf8(a) + R"(\")";
  // Both an empty list and one of thirty pictures are answered with ret 1 and never reach the
  // host.
  for (const std::string& urls : {std::string("[]"), "[" + thirty + "]"}) {
    Send(u"SetWallpaper", R"({"urls":")" + urls + R"("})");
    EXPECT_EQ(LastReply().Get("result").Get("data").Get("ret").AsInteger(), 1) << urls;
  }
  // The host now refuses, so the reply is 1 although the call was made, which is why a second
  // background is counted.
  host.SetReply(u"SetVelmoBkg", false);
  Send(u"SetWallpaper", R"({"urls":"[\")" + platform::WideToUtf8(b) + R"(\"]"})");
  EXPECT_EQ(LastReply().Get("result").Get("data").Get("ret").AsInteger(), 1);
  EXPECT_THAT(Backgrounds(), SizeIs(2));

  // A key of the wrong type does nothing.
  const size_t replies = velmo.fired.size();
  Send(u"SetWallpaper", R"({"urls":"[\")" + platform::WideToUtf8(a) + R"(\"]","time":"soon"})");
  Send(u"SetWallpaper", R"({"urls":"[\")" + platform::WideToUtf8(a) + R"(\"]","name":7})");
  Send(u"SetWallpaper", R"({"urls":"[\")" + platform::WideToUtf8(a) + R"(\",3]"})");
  // Unlike the refusals above, which answer with ret 1, these get no reply at all.
  EXPECT_EQ(velmo.fired.size(), replies);
  EXPECT_THAT(Backgrounds(), SizeIs(2));

  // What the host took last enters the history.
  MakePlugin();
  Send(u"GetHistoryPic");
  const auto entries = LastReply().Get("result").Get("data").Get("data").GetItems();
  ASSERT_THAT(entries, SizeIs(1));
  // Two pictures mean the first wallpaper was entered, not the single one the host refused later.
  EXPECT_THAT(entries[0].Get("pics").GetItems(), SizeIs(2));
}

TEST_F(WallpaperPluginTest, FiltersTheFirstPictureAndSendsTheCopy) {
  const std::u16string picture = WritePicture("edit/photo.png", 12, 9, 0x000000);
  Send(u"EditPic",
       R"({"url":[")" + platform::WideToUtf8(picture) + R"(","ignored"],"beautifyType":2})");
  const Json copy = LastReply().Get("result").Get("data").GetItems().at(0);
  const std::u16string output = Utf8ToWide(*copy.Get("url").AsString());
  EXPECT_EQ(*copy.Get("url").AsString(),
            platform::ToNativePath(GetAccountDataFolder(10001) + u"EditPicTmp\\Brightphoto.png"));
  EXPECT_EQ(copy.Get("data").AsString(), FileToBase64(output));
  // The copy keeps the name "photo.png" after its prefix, but its content is JPEG.
  EXPECT_EQ(platform::ReadPictureHeader(output)->format, "jpeg");

  velmo.fired.clear();
  const std::u16string text = WriteHomeFile("edit/notes.jpg", "not a picture").u16string();
  // Content that is no picture, a beautifyType of 5, and a url that is a string instead of a list
  // are each dropped without a reply.
  Send(u"EditPic", R"({"url":[")" + platform::WideToUtf8(text) + R"("],"beautifyType":2})");
  Send(u"EditPic", R"({"url":[")" + platform::WideToUtf8(picture) + R"("],"beautifyType":5})");
  Send(u"EditPic", R"({"url":")" + platform::WideToUtf8(picture) + R"(","beautifyType":2})");
  EXPECT_THAT(velmo.fired, IsEmpty());
  EXPECT_FALSE(platform::FileExists(GetAccountDataFolder(10001) + u"EditPicTmp\\Brightnotes.jpg"));
}

TEST_F(WallpaperPluginTest, SharesStorePicturesAndOwnOnes) {
  Send(u"ShareWallpaper", R"({"id":42,"name":"山"})");
  Send(u"ShareWallpaper", R"({"url":"http://example.test/p.jpg","name":"own"})");
  // An id of the wrong type stops the command; it does not fall back to the url. With the closed
  // window's call also dropped, two calls remain.
  Send(u"ShareWallpaper", R"({"id":"forty-two","url":"http://example.test/p.jpg"})");
  windows.open = false;
  Send(u"ShareWallpaper", R"({"id":1})");
  const auto calls = host.GetCalls(u"ShareAppEx");
  ASSERT_THAT(calls, SizeIs(2));
  EXPECT_EQ(ToHex(calls[0].elements),
            HexOf(kWallpaperStoreId, uint8_t{3}, u"", u"山",
                  Utf8ToWide(server.GetUrl("/pc/wallpaper/pic/42/thumb.jpg")), u"", u"", u"",
                  uint32_t{0}, uint32_t{0x77}, false));
  EXPECT_EQ(ToHex(calls[1].elements),
            HexOf(kWallpaperStoreId, uint8_t{4}, u"", u"own", u"http://example.test/p.jpg", u"",
                  u"", u"", uint32_t{0}, uint32_t{0x77}, false));
  EXPECT_EQ(calls[0].class_id, FakeHost::kClassId);
}

TEST_F(WallpaperPluginTest, ReportsButtonsForTheWindow) {
  Send(u"ButtonReport", R"({"tag":"0x8001e99"})");
  Send(u"WebDataReport");
  windows.open = false;
  Send(u"ButtonReport", R"({"tag":"0x8001e98"})");
  ASSERT_THAT(host.GetCalls(u"ButtonReport"), SizeIs(1));
  // The report goes out under the window's class, whereas sharing uses the host's class id.
  EXPECT_EQ(host.GetCalls(u"ButtonReport")[0].class_id, uint32_t{FakeWindows::kWindowClass});
  EXPECT_THAT(host.GetReportCodes(), ElementsAre(u"0x8001e99"));
  EXPECT_THAT(velmo.fired, IsEmpty());
}

}  // namespace
}  // namespace velmo::test
