// What the app windows do when the world around them fails: a server that refuses or never
// answers, a shell that stops replying or has gone, a data folder that cannot be written, an
// installation that lacks a library or its skin. Each fault strikes one window while a sound one
// beside it must go on working.

#include <gmock/gmock.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/text.h"
#include "sdk/inc/run_info.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop.h"
#include "tests/support/private_home.h"
#include "tests/support/wait.h"
#include "tests/webapp/windows/app_window_fixture.h"
#include "webapp/host_connection.h"
#include "webapp/interfaces/browser.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/web_app_wnd_base.h"
#include "webapp/windows/window_constants.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFaulty = 200002001;
constexpr uint32_t kSound = 200002002;
constexpr char kCallFailed[] = "The call failed (0x80004005)";
// How long a page waits for the first answer of a server, as the HTTP library does; what comes
// after it has the usual patience beyond it.
constexpr auto kSilenceAndPatience = std::chrono::seconds(20) + test::kPatience;
// Ample for a page to start loading once nothing holds it back, and far short of that deadline.
constexpr auto kPageLoadTime = std::chrono::seconds(5);

// A loopback port that is taken but not listened on, so that every connection is refused.
class RefusingPort {
 public:
  RefusingPort() : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t length = sizeof address;
    bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { close(socket_); }

  std::string GetOrigin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int socket_;
  int port_ = 0;
};

class OutsideFailures : public test::AppWindowTest {
 protected:
  struct ShellApp {
    uint32_t id;
    std::string engine;
    std::string extra_script;
  };

  ~OutsideFailures() override {
    if (HasFailure() && shell_)
      std::fprintf(stderr, "The shell said:\n%s\n", shell_->GetErrors().c_str());
  }

  // A copy of the staged tree, which works wherever it lies, for a test to damage.
  static fs::path CopyStage() {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ranges::replace(name, '/', '-');
    const fs::path stage = test::GetHome() / name;
    fs::copy(test::GetBinFolder().parent_path(), stage, fs::copy_options::recursive);
    return stage;
  }

  // Starts the staged shell of the tree with the apps, the first of which it opens. Without the
  // right to override file permissions, as a user other than the owner of the files would run it.
  void StartShell(const fs::path& stage, const std::vector<ShellApp>& apps) {
    std::string list;
    for (const ShellApp& app : apps) {
      server_.Serve(PagePath(app.id), {.body = test::MakeProbePage(app.extra_script)});
      list += std::string(list.empty() ? "" : ", ") + R"({"id": )" + Id(app.id) +
              R"(, "name": "App )" + Id(app.id) + R"(", "engine": ")" + app.engine +
              R"(", "runUrl": ")" + server_.GetUrl("/" + Id(app.id) + "/index.html") + R"("})";
    }
    const fs::path catalog = test::WriteHomeFile(
        "catalog.json",
        R"({"account": 10001, "clientKey": "outside-key", "apps": [)" + list + "]}");
    for (const char* setting : {"VELMO_MODULE_PAGES_URL", "VELMO_WALLPAPER_IMAGE_URL"}) {
      setenv(setting, server_.GetUrl("").c_str(), /*overwrite=*/true);
    }
#if defined(__SANITIZE_ADDRESS__)
    // As in the other tests of the staged shell: the leak checker cannot stop it at its end.
    setenv("ASAN_OPTIONS", "detect_leaks=0", /*overwrite=*/true);
#endif
    shell_ = std::make_unique<test::ChildProcess>(std::vector<std::string>{
        "setpriv", "--bounding-set=-dac_override,-dac_read_search", stage / "bin/velmo-shell",
        "--catalog", catalog, Id(apps.front().id)});
  }

  static std::string Id(uint32_t app_id) { return std::to_string(app_id); }

  bool ShowsFailPanel(uint32_t app_id) const {
    WebAppWndBase* window = FindWindow(app_id);
    return window && window->frame().IsFailPageShown(kMainBrowserId);
  }

  // The sound app opens, loads, and its page still hears the platform.
  void ExpectSoundWindowWorks() {
    EXPECT_TRUE(WaitToHear(Id(kSound) + ":ready"));
    host_.SendEvent(u"NetDisconnect");
    EXPECT_TRUE(WaitToHear(Id(kSound) + ":system.netDisconnect"));
    host_.SendEvent(u"NetConnect");
    EXPECT_TRUE(WaitToHear(Id(kSound) + ":system.netConnect"));
  }

  // Runs script in the app's page, which hears what it tells with `hear`.
  void RunInPage(uint32_t app_id, const std::u16string& script) {
    WebAppWndBase* window = FindWindow(app_id);
    ASSERT_TRUE(window && window->current_browser());
    window->current_browser()->ExecuteScript(script);
  }

  // What a script call gives back, or the code it throws.
  static std::u16string Probe(const std::u16string& name, const std::u16string& call) {
    return u"try { hear('" + name + u"=' + " + call + u"); } catch (e) { hear('" + name +
           u" threw ' + e.message); }";
  }

  std::unique_ptr<test::ChildProcess> shell_;
};

enum class ServerFault { kRefuses, kNeverAnswers };

class ServerFailures : public OutsideFailures, public testing::WithParamInterface<ServerFault> {};

TEST_P(ServerFailures, TheFailurePanelStandsInForThePageAndTheOtherWindowWorks) {
  RefusingPort refusing;
  if (GetParam() == ServerFault::kRefuses) {
    AddApp({.id = kFaulty, .origin = refusing.GetOrigin()});
  } else {
    AddApp({.id = kFaulty});
    server_.Serve(PagePath(kFaulty), {.ending = test::Response::Ending::kSilent});
  }
  AddApp({.id = kSound});
  ASSERT_TRUE(Run(kFaulty));
  ASSERT_TRUE(Run(kSound));
  EXPECT_TRUE(test::WaitUntil([&] { return ShowsFailPanel(kFaulty); }, kSilenceAndPatience));
  ExpectSoundWindowWorks();
  EXPECT_FALSE(ShowsFailPanel(kSound));
}

INSTANTIATE_TEST_SUITE_P(, ServerFailures,
                         testing::Values(ServerFault::kRefuses, ServerFault::kNeverAnswers),
                         [](const auto& info) {
                           return info.param == ServerFault::kRefuses ? "Refuses" : "NeverAnswers";
                         });

// The blank page is given a few seconds, and not a silent server's whole deadline.
TEST_F(OutsideFailures, ABlankPageThatNeverComesDelaysTheAppsPageOnlyBriefly) {
  server_.Serve("/blank.html", {.ending = test::Response::Ending::kSilent});
  AddApp({.id = kSound});
  ASSERT_TRUE(Run(kSound));
  EXPECT_TRUE(test::WaitUntil([&] { return RequestsFor(PagePath(kSound)).size() == 1; },
                              std::chrono::milliseconds(kBlankPageDeadlineMs) + kPageLoadTime));
  EXPECT_TRUE(WaitToHear(Id(kSound) + ":ready"));
  EXPECT_FALSE(ShowsFailPanel(kSound));
}

TEST_F(OutsideFailures, AShellThatGivesNoReplyFailsTheCallsThatWaitedForOne) {
  AddApp({.id = kSound});
  ASSERT_TRUE(Run(kSound));
  ASSERT_TRUE(WaitToHear(Id(kSound) + ":ready"));
  // An app the shell does not describe opens with what it has, which is no page.
  ASSERT_TRUE(Run(kFaulty));
  EXPECT_TRUE(test::WaitUntil([&] { return ShowsFailPanel(kFaulty); }));
  host_.Refuse(u"GetVersion");
  RunInPage(kSound, Probe(u"version", u"velmo.system.getVersion(key)"));
  EXPECT_TRUE(WaitToHear(Id(kSound) + ":version threw " + kCallFailed));
  ExpectSoundWindowWorks();
}

TEST_F(OutsideFailures, AShellThatHasGoneFailsEveryCallAtOnceAndTheWindowsStillClose) {
  AddApp({.id = kSound});
  ASSERT_TRUE(Run(kSound));
  ASSERT_TRUE(WaitToHear(Id(kSound) + ":ready"));
  DisconnectFromHost();
  RunInPage(kSound, Probe(u"version", u"velmo.system.getVersion(key)"));
  EXPECT_TRUE(WaitToHear(Id(kSound) + ":version threw " + kCallFailed));
  // Without a shell nobody can say that the user is online.
  ASSERT_TRUE(Run(kFaulty));
  EXPECT_TRUE(test::WaitUntil([&] { return ShowsFailPanel(kFaulty); }));
}

TEST_F(OutsideFailures, AShellThatIsKilledLeavesNoProcessOfItsWindowsBehind) {
  StartShell(test::GetBinFolder().parent_path(), {{.id = kSound}});
  ASSERT_TRUE(WaitToHear(Id(kSound) + ":ready"));
  const std::string children = test::RunTool({"pgrep", "-P", std::to_string(shell_->pid())});
  ASSERT_FALSE(children.empty());
  kill(shell_->pid(), SIGKILL);
  EXPECT_EQ(shell_->WaitForExit(), 128 + SIGKILL);
  for (size_t start = 0, end; start < children.size(); start = end + 1) {
    end = children.find('\n', start);
    const pid_t child = std::stoi(children.substr(start, end - start));
    EXPECT_TRUE(test::WaitUntil([&] { return kill(child, 0) != 0; })) << child;
  }
}

// The wallpaper store's page: it lists the history and asks for a store picture, and tells the
// server what the plug-in answers.
constexpr char kWallpaperPage[] = R"(<!doctype html><title>wallpapers</title><script>
function tell(what) {
  const request = new XMLHttpRequest();
  request.open('GET', '/heard?' + encodeURIComponent('wallpaper:' + what), false);
  request.send();
}
const fragment = new URLSearchParams(location.hash.slice(1));
const velmo = window.external.velmo;
const key = velmo.system.getKey({clientToken: Number(fragment.get('clienttoken'))}).key;
velmo.onClientEvent(key, function (text) {
  const envelope = JSON.parse(text);
  tell(envelope.cmd + '=' + JSON.stringify(envelope.result.data));
});
window.velmoCallPlugin('1', 'GetHistoryPic', '');
window.velmoCallPlugin('2', 'SetWallpaper', '{"picType":0,"imageType":1,"id":7,"ids":"[7]"}');
</script>)";

TEST_F(OutsideFailures, AReadOnlyDataFolderFailsTheDownloadsAndCostsNoWindow) {
  const fs::path documents = test::GetHome() / "Documents";
  // The engine's cookies, caches and settings cannot be kept either.
  const std::vector<fs::path> folders = {documents, test::GetHome() / ".cache",
                                         test::GetHome() / ".local", test::GetHome() / ".config"};
  for (const fs::path& folder : folders) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  server_.Serve("/vm.html" + server_.GetUrl("/wallpapersetting/index.html"),
                {.body = kWallpaperPage});
  const std::string resolution =
      std::to_string(test::kDesktopSize.width) + "_" + std::to_string(test::kDesktopSize.height);
  server_.Serve("/pc/wallpaper/pic/7/" + resolution + ".jpg",
                {.body = "picture", .type = "image/jpeg"});
  StartShell(test::GetBinFolder().parent_path(), {{.id = kSound}, {.id = kWallpaperStoreId}});
  ASSERT_TRUE(WaitToHear(Id(kSound) + ":ready"));
  shell_->Write("run " + Id(kWallpaperStoreId) + "\n");
  EXPECT_TRUE(WaitToHear(R"(wallpaper:GetHistoryPic={"data":[],"ret":1})"));
  EXPECT_TRUE(WaitToHear(R"(wallpaper:wallpaper.setWallpaper={"ret":1,"percent":100})"));
  EXPECT_TRUE(fs::is_empty(documents));
  shell_->Write("exit\n");
  EXPECT_EQ(shell_->WaitForExit(), 0);
  for (const fs::path& folder : folders) fs::permissions(folder, fs::perms::owner_all);
}

// Parts of the staged tree that can go missing or be unreadable.
struct Damage {
  const char* name;
  std::function<void(const fs::path& stage)> apply;
  bool engine_loads = true;  // Whether the WebKit engine's app gets its page.
  bool script_api = true;    // Whether the pages get theirs.
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedInstallation : public OutsideFailures, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedInstallation, LeavesTheOtherWindowsWorking) {
  const fs::path stage = CopyStage();
  GetParam().apply(stage);
  // The app on the WebKit engine comes first; a page without a plug-in calls it all the same.
  StartShell(stage, {{.id = kFaulty,
                      .engine = "webkit",
                      .extra_script = "window.velmoCallPlugin('1', 'GetHistoryPic', '');"},
                     {.id = kSound}});
  shell_->Write("run " + Id(kSound) + "\n");
  const std::string loaded = GetParam().script_api ? ":ready" : ":loaded";
  EXPECT_TRUE(WaitToHear(Id(kSound) + loaded));
  if (GetParam().engine_loads) {
    EXPECT_TRUE(WaitToHear(Id(kFaulty) + loaded));
  }
  shell_->Write("exit\n");
  EXPECT_EQ(shell_->WaitForExit(), 0);
  if (!GetParam().engine_loads) {
    EXPECT_THAT(RequestsFor(PagePath(kFaulty)), testing::IsEmpty());
  }
}

void RemovePath(const fs::path& path) { fs::remove_all(path); }

void MakeUnreadable(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) fs::permissions(entry.path(), fs::perms::none);
  }
}

INSTANTIATE_TEST_SUITE_P(
    , DamagedInstallation,
    testing::Values(
        Damage{"NoEngineLibrary",
               [](const fs::path& stage) { RemovePath(stage / "bin/libvelmo_webkit.so"); },
               /*engine_loads=*/false},
        Damage{"NoHttpLibrary",
               [](const fs::path& stage) { RemovePath(stage / "bin/libvelmo_http.so"); }},
        Damage{"NoPageExtension",
               [](const fs::path& stage) { RemovePath(stage / "bin/page-extension"); },
               /*engine_loads=*/true, /*script_api=*/false},
        Damage{"NoPerformanceLog",
               [](const fs::path& stage) { RemovePath(stage / "bin/libvelmo_perflog.so"); }},
        Damage{"NoSkin", [](const fs::path& stage) { RemovePath(stage / "webappwin_res"); }},
        Damage{"UnreadableSkin",
               [](const fs::path& stage) { MakeUnreadable(stage / "webappwin_res"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo
