#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/page/page_view.h"
#include "platform/page/web_context.h"
#include "platform/window/window.h"
#include "tests/platform/page/test_object.h"
#include "tests/support/test_server.h"
#include "tests/support/wait.h"

namespace velmo::test {

// A page whose body is the script.
std::string Page(const std::string& script);

testing::Matcher<const platform::Variant&> Text(const char16_t* text);

// For tests that speak on the bridge's socket by hand, as a stranger would: the socket's path, a
// connection to it (with further socket flags), and a frame as a web process writes one.
std::string FindBridgeSocket();
int ConnectToBridge(const std::string& path, int socket_flags = 0);
std::string MakeBridgeFrame(uint8_t type, uint64_t page, uint32_t document, std::string_view body,
                            std::string_view url, uint8_t flags, uint64_t extra = 0);

// A top-level window for the views to live in.
class HostWindow : public platform::Window {
 public:
  HostWindow();
  std::optional<intptr_t> ProcessWindowMessage(const platform::Message&) override {
    return std::nullopt;
  }
};

// Remembers what a view told.
struct RecordedEvents : platform::PageEvents {
  void OnNavigationFailed(const platform::NavigationError& error) override {
    failures.push_back(error);
  }
  void OnDocumentComplete(const std::u16string& url, bool top_level) override {
    (top_level ? completed : frames_completed).push_back(url);
    if (top_level && on_completed) on_completed();
  }
  void OnScriptError(const platform::ScriptError& error) override {
    script_errors.push_back(error);
  }
  bool OnNewWindowRequested(const std::u16string& url, bool user_initiated) override {
    new_windows.push_back({url, user_initiated});
    return take_new_windows;
  }
  void OnCloseRequested() override { ++close_requests; }
  void OnWindowGeometryRequested(const platform::Rect& requested) override {
    geometry_requests.push_back(requested);
  }
  void OnTitleChanged(const std::u16string& title) override { titles.push_back(title); }
  bool OnContextMenu() override {
    ++context_menus;
    return allow_context_menu;
  }
  void OnResourceLoaded(const platform::ResourceLoad& load) override { loads.push_back(load); }

  std::vector<platform::NavigationError> failures;
  std::vector<std::u16string> completed;
  std::function<void()> on_completed;
  std::vector<std::u16string> frames_completed;
  std::vector<platform::ScriptError> script_errors;
  std::vector<std::pair<std::u16string, bool>> new_windows;
  bool take_new_windows = true;
  int close_requests = 0;
  std::vector<platform::Rect> geometry_requests;
  int context_menus = 0;
  bool allow_context_menu = false;
  std::vector<std::u16string> titles;
  std::vector<platform::ResourceLoad> loads;
};

// One view in a window, whose pages reach `t` as window.external.t. Pages tell the test what they
// found with t.report(...), whose arguments land in `reports`.
class PageTest : public testing::Test {
 protected:
  PageTest();
  ~PageTest() override;

  std::unique_ptr<platform::PageView> MakeView(const platform::PageView* related = nullptr,
                                               std::u16string_view window_function = {});

  // Serves the page and waits until its document has loaded.
  void Load(const std::string& path, const std::string& html, std::string_view host = "127.0.0.1");
  void Serve(const std::string& path, const std::string& html);
  void WaitForReports(size_t count);

  TestServer server;
  HostWindow window;
  RecordedEvents events;
  platform::RefPtr<TestObject> t = TestObject::Make();
  platform::RefPtr<TestObject> external = TestObject::Make();
  std::unique_ptr<platform::PageView> view;
  std::vector<std::vector<platform::Variant>> reports;
  std::vector<std::u16string> callers;  // The documents that called, as the hook heard.
};

}  // namespace velmo::test
