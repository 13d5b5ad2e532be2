#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_host.h"
#include "tests/support/test_server.h"

namespace velmo {

class WebAppWndBase;

namespace test {

// A shell and the platform's sites on one loopback server, and apps whose pages tell the server
// that they have loaded ("APP_ID:loaded"), and then the shell what they hear: "APP_ID:ready",
// "APP_ID:push=...", "APP_ID:id=..." and the names of the client events they subscribed.
class AppWindowTest : public testing::Test {
 protected:
  struct App {
    uint32_t id = 0;
    std::string engine;  // "webkit" for the WebKit engine.
    bool multi_tab = false;
    std::string extra_script;  // Runs once the page has its key, as `key`.
    std::string rest = "?from=probe";  // What follows the page's path in its run URL.
    std::string origin;                // Where its run URL points, when not at the test server.
  };

  AppWindowTest();
  ~AppWindowTest() override;

  // Serves the app's page and has the shell describe the app.
  void AddApp(const App& app);
  bool Run(uint32_t app_id, const std::u16string& launch_line = u"");
  void Exit();

  // What the pages have told, in order.
  std::vector<std::string> Heard() const;
  [[nodiscard]] bool WaitToHear(const std::string& what);
  // The requests for a path, in order.
  std::vector<Request> RequestsFor(const std::string& path) const;

  WebAppWndBase* FindWindow(uint32_t app_id) const;
  // Sends the window the message as its frame would.
  void SendToWindow(uint32_t app_id, uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);

  static std::string PagePath(uint32_t app_id);

  // Describes each app by its id.
  class Host : public FakeHost {
   public:
    std::map<uint32_t, PacketBuffer> app_infos;

   protected:
    std::optional<PacketBuffer> Answer(HostCall& call) override;
  };

  Host host_;
  TestServer server_;
};

// The page that reports to the server, with more script of its own.
std::string MakeProbePage(const std::string& extra_script = "");

}  // namespace test
}  // namespace velmo
