// What the app windows do when the world around them fails: a server that refuses or never
// answers, a shell that stops replying or has gone, a data folder that cannot be written. Each
// fault strikes one window while a sound one beside it must go on working.

#include <gmock/gmock.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/base/text.h"
#include "tests/support/private_home.h"
#include "tests/support/wait.h"
#include "tests/webapp/windows/app_window_fixture.h"
#include "webapp/host_connection.h"
#include "webapp/interfaces/browser.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/web_app_wnd_base.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFaulty = 200002001;
constexpr uint32_t kSound = 200002002;
constexpr char kCallFailed[] = "The call failed (0x80004005)";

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
  // A silent server is given up on after twenty seconds, as the HTTP library gives up on one.
  EXPECT_TRUE(test::WaitUntil([&] { return ShowsFailPanel(kFaulty); }));
  ExpectSoundWindowWorks();
  EXPECT_FALSE(ShowsFailPanel(kSound));
}

INSTANTIATE_TEST_SUITE_P(, ServerFailures,
                         testing::Values(ServerFault::kRefuses, ServerFault::kNeverAnswers),
                         [](const auto& info) {
                           return info.param == ServerFault::kRefuses ? "Refuses" : "NeverAnswers";
                         });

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

TEST_F(OutsideFailures, AReadOnlyDataFolderCostsTheWritesButNoWindow) {
  const fs::path documents = test::GetHome() / "Documents";
  fs::create_directories(documents);
  fs::permissions(documents, fs::perms::owner_read | fs::perms::owner_exec);
  AddApp({.id = kSound});
  ASSERT_TRUE(Run(kSound));
  ExpectSoundWindowWorks();
  fs::permissions(documents, fs::perms::owner_all);
}

}  // namespace
}  // namespace velmo
