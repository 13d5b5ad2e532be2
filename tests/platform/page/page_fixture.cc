/*
 * Builds the surroundings in which the page tests run: a local server, a host window and a view
 * whose pages can call back into the test. The constructor wires up the objects before it makes
 * the view. Load then serves a page and waits for its completion, while calls of t.report pile up
 * in `reports` for WaitForReports to count. A few helpers speak the bridge's protocol without a
 * view.
 */
#include "tests/platform/page/page_fixture.h"

#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>

#include "platform/base/text.h"
#include "platform/page/protocol/bridge_protocol.h"

namespace velmo::test {

using namespace platform;

std::string Page(const std::string& script) {
  return "<!doctype html><html><body><script>" + script + "</script></body></html>";
}

testing::Matcher<const Variant&> Text(const char16_t* text) {
  return testing::VariantWith<std::u16string>(std::u16string(text));
}

std::string FindBridgeSocket() {
  for (const auto& entry : std::filesystem::directory_iterator(g_get_user_runtime_dir())) {
    if (entry.path().filename().string().starts_with("velmo-bridge-")) {
      return (entry.path() / "bridge").string();
    }
  }
  // An empty path tells the caller that no bridge directory was found.
  return {};
}

int ConnectToBridge(const std::string& path, int socket_flags) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | socket_flags, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and its last byte is held back, so the copied path ends in a null.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

std::string MakeBridgeFrame(uint8_t type, uint64_t page, uint32_t document, std::string_view body,
                            std::string_view url, uint8_t flags, uint64_t extra) {
  page_protocol::Header header{};
  header.type = type;
  header.flags = flags;
  header.id = 7;
  header.page = page;
  header.document = document;
  header.extra = extra;
  return page_protocol::EncodeFrame(header, url, body);
}

HostWindow::HostWindow() {
  CreateWindow({.kind = WindowKind::kTopLevel, .rect = {0, 0, 800, 600}, .visible = true});
}

PageTest::PageTest() {
  t->AddMethod(u"report", [this](Arguments arguments, Variant* result) {
    reports.emplace_back(arguments.begin(), arguments.end());
    if (result) *result = true;
    return kOk;
  });
  external->AddProperty(u"t", RefPtr<Dispatch>(t));
  SetExternalAccessHook(
      [this](const CallingDocument& caller) { callers.emplace_back(caller.url); });
  view = MakeView();
}

PageTest::~PageTest() {
  // Both steps must come before the members go. The hook captures this fixture and must not
  // outlive it. The view can still deliver reports while it is destroyed, and `reports` and
  // `callers`, declared after `view`, would already be gone if the view were left to the member
  // destructors.
  SetExternalAccessHook({});
  view.reset();
}

std::unique_ptr<PageView> PageTest::MakeView(const PageView* related,
                                             std::u16string_view window_function) {
  auto made = PageView::Create({.parent = window.handle(),
                                .rect = {0, 0, 800, 600},
                                .related = related,
                                .window_function = window_function});
  EXPECT_TRUE(made);
  made->SetEvents(&events);
  made->SetExternal(RefPtr<Dispatch>(external));
  return made;
}

void PageTest::Serve(const std::string& path, const std::string& html) {
  server.Serve(path, {.body = html});
}

void PageTest::Load(const std::string& path, const std::string& html, std::string_view host) {
  Serve(path, html);
  // Taken before navigating, so that the completion of an earlier page does not end the wait.
  const size_t before = events.completed.size();
  ASSERT_TRUE(view->Navigate(server.GetWideUrl(path, host)));
  ASSERT_TRUE(WaitUntil([&] { return events.completed.size() > before; }))
      << "The page did not load";
}

void PageTest::WaitForReports(size_t count) {
  // The count is the total since the test began: after WaitForReports(1), the next report is
  // awaited with 2.
  ASSERT_TRUE(WaitUntil([&] { return reports.size() >= count; }))
      << "The page reported " << reports.size() << " times, not " << count;
}

}  // namespace velmo::test
