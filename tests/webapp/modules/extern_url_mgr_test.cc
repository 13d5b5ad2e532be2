/*
 * Drives the external link manager against a local HTTP server and checks which links open and
 * what the clicking window is told. A click goes to the jump service, whose answer, failure or
 * silence decides whether a link reaches the opener. The outcome then comes back as a script run
 * in the window, which ParseReport turns into times, with -1 for a step that did not happen. The
 * manager is a singleton and the list of opened links is file-wide, so tests must clear the list
 * and forget their window.
 */
#include "webapp/modules/extern_url_mgr.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <regex>

#include "platform/base/clock.h"
#include "tests/support/private_home.h"
#include "tests/support/test_server.h"
#include "tests/support/wait.h"
#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::u16string> opened;

// Stands in for the browser launch. It is passed as a plain function and has no object to write
// to, which is why the list above is a global.
bool NoteOpened(std::u16string_view url) {
  opened.emplace_back(url);
  return true;
}

// The window that clicked: it runs the reports in its page.
class ReportingWindow final : public IVLBrowserEventAgent {
 public:
  HResult ExecuteScript(BrowserId id, std::u16string_view script) override {
    EXPECT_EQ(id, kMainBrowserId);
    scripts.push_back(WideToUtf8(script));
    return kOk;
  }
  HResult OnStatusTextChange(BrowserId, std::u16string_view) override { return kOk; }
  HResult OnNavigateError(BrowserId, HResult, uint32_t) override { return kOk; }
  HResult Reserved2(BrowserId) override { return kOk; }
  HResult OnDocumentComplete(BrowserId) override { return kOk; }
  HResult OnLoadingText(BrowserId, uint32_t, std::u16string_view) override { return kOk; }
  HResult GetAppId(BrowserId, uint32_t*) override { return kOk; }
  HResult OnNewWindow(BrowserId, std::u16string_view, bool) override { return kOk; }
  HResult OnScrollDone(BrowserId) override { return kOk; }
  HResult OnCommandStateChange(BrowserId, bool, int, int) override { return kOk; }

  std::vector<std::string> scripts;
};

struct Report {
  std::string url;
  // Milliseconds, or -1 for a step that never took place.
  int64_t click_time, send_request, recv_respond, open_link;
};

// Matches the whole script, so extra or reordered fields fail the test. A script that does not
// match gives a zeroed report instead of a read from absent groups.
Report ParseReport(const std::string& script) {
  static const std::regex kReport(
      R"(velmo\.externalLinkOpened\(\{type:"externalLink",count:1,data:\[\{url:'(.*)',)"
      R"(clickTime:(-?\d+),sendRequest:(-?\d+),recvRespond:(-?\d+),openLink:(-?\d+)\}\]\}\);)");
  std::smatch match;
  EXPECT_TRUE(std::regex_match(script, match, kReport)) << script;
  if (match.empty()) return {};
  return {match[1], std::stoll(match[2]), std::stoll(match[3]), std::stoll(match[4]),
          std::stoll(match[5])};
}

class ExternalLinks : public testing::Test {
 protected:
  // The service address is set before any click, because the server's port is known only once it
  // runs.
  ExternalLinks() {
    setenv("VELMO_VM_URL", server_.GetUrl("").c_str(), /*overwrite=*/true);
    opened.clear();
    manager_.SetLinkOpener(NoteOpened);
  }
  // The manager outlives the test. It must drop the window while the window still exists, or a
  // late report would be sent to a destroyed object.
  ~ExternalLinks() override { manager_.ForgetOwner(&window_); }

  void Answer(std::string body, unsigned status = 200) {
    server_.Serve("/cgi-bin/app_jump",
                  {.body = std::move(body), .type = "application/json", .status = status});
  }
  void Click(std::string_view url, bool allowed, uint32_t app_id = 7) {
    manager_.OpenExternalLink(app_id, url, allowed, &window_);
  }
  // Waits for at least this many scripts, then parses all that the window holds. Nothing is
  // consumed, so a later call returns the earlier reports again, oldest first.
  std::vector<Report> WaitForReports(size_t count) {
    EXPECT_TRUE(test::WaitUntil([&] { return window_.scripts.size() >= count; }));
    std::vector<Report> reports;
    for (const std::string& script : window_.scripts) reports.push_back(ParseReport(script));
    return reports;
  }

  test::TestServer server_;
  ExternUrlMgr& manager_ = ExternUrlMgr::Instance();
  ReportingWindow window_;
};

TEST_F(ExternalLinks, TheServiceAsksForTheUsersClickAndItsOwnVersion) {
  Answer("{}");
  Click("a b", true);
  WaitForReports(1);
  const auto requests = server_.GetRequests("/cgi-bin/app_jump");
  ASSERT_EQ(requests.size(), 1u);
  // The space in the URL becomes %20 and the user's click becomes can_jump=1. The text after
  // dummy= is left open, as only the start and the end of the query are compared.
  EXPECT_THAT(requests[0].query,
              testing::StartsWith("terminal=1&source=2&appid=7&url=a%20b&can_jump=1&dummy="));
  const std::string version = WideToUtf8(GetClientVersion());
  EXPECT_FALSE(version.empty());
  EXPECT_THAT(requests[0].query, testing::EndsWith("&client_ver=" + version));
}

TEST_F(ExternalLinks, WithTheServicesConsentItsLinkOpensInPlaceOfTheClickedOne) {
  // The address in the answer is percent-encoded and is decoded before it opens. The click is not
  // the user's own (false), so the service's consent alone opens the link.
  Answer(R"({"ec":0,"can_jump":1,"url":"http%3A%2F%2Fapp.test%2Fz%3Fa%3D1"})");
  Click("http://clicked.test/", false);
  const auto reports = WaitForReports(1);
  EXPECT_THAT(opened, ElementsAre(u"http://app.test/z?a=1"));
  // The report names the clicked address, not the one that opened.
  EXPECT_EQ(reports[0].url, "http%3A%2F%2Fclicked%2Etest%2F");
  EXPECT_LE(reports[0].click_time, reports[0].send_request);
  EXPECT_LE(reports[0].send_request, reports[0].recv_respond);
  EXPECT_LE(reports[0].recv_respond, reports[0].open_link);
  EXPECT_EQ(manager_.pending_count(), 0u);
}

TEST_F(ExternalLinks, TheServicesLinkKeepsItsTextWholeRawOrEncoded) {
  // The raw characters stay as they are, the three bytes %E4%BD%A0 become one character, and the
  // plus sign becomes a space.
  Answer(R"({"can_jump":1,"url":"http://app.test/Ω≈ç√?q=%E4%BD%A0+é"})");
  Click("http://clicked.test/", false);
  WaitForReports(1);
  EXPECT_THAT(opened, ElementsAre(u"http://app.test/Ω≈ç√?q=你 é"));
}

TEST_F(ExternalLinks, WithoutConsentNothingOpensNotEvenTheUsersClick) {
  // Refusal, consent without an address, text that is not JSON, and an empty body. All arrive with
  // status 200, so they count as answers and the user's click is no fallback.
  for (const std::string body :
       {R"({"can_jump":0,"url":"http://app.test/"})", R"({"can_jump":1})", "not json", ""}) {
    Answer(body);
    // Without this, reports[0] would still be the first round's report.
    window_.scripts.clear();
    Click("http://clicked.test/", true);
    const auto reports = WaitForReports(1);
    EXPECT_EQ(reports[0].open_link, -1) << body;
    EXPECT_NE(reports[0].recv_respond, -1) << body;
  }
  EXPECT_THAT(opened, IsEmpty());
}

TEST_F(ExternalLinks, OnlyWebPagesLeaveForTheBrowser) {
  Answer(R"({"can_jump":1,"url":"file:///etc/passwd"})");
  Click("http://clicked.test/", true);
  EXPECT_EQ(WaitForReports(1)[0].open_link, -1);
  // A failed service would let the user's click through, but the scheme is checked on that path
  // too.
  Answer("", 500);
  Click("javascript:alert(1)", true);
  EXPECT_EQ(WaitForReports(2)[1].open_link, -1);
  EXPECT_THAT(opened, IsEmpty());
}

TEST_F(ExternalLinks, AFailedServiceLetsTheUsersOwnClickThrough) {
  Answer("", 503);
  Click("http://clicked.test/it's here", true);
  // Not the user's own click, so the failure opens nothing for it.
  Click("http://unasked.test/", false);
  const auto reports = WaitForReports(2);
  EXPECT_THAT(opened, ElementsAre(u"http://clicked.test/it's here"));
  // The apostrophe cannot end the report's quotes. The two answers may come in either order.
  EXPECT_THAT(
      window_.scripts,
      testing::Contains(testing::HasSubstr("url:'http%3A%2F%2Fclicked%2Etest%2Fit\\'s%20here'")));
}

TEST_F(ExternalLinks, AServiceThatKeepsSilentTimesOut) {
  server_.Serve("/cgi-bin/app_jump", {.ending = test::Response::Ending::kSilent});
  Click("http://user.test/", true);
  Click("http://script.test/", false);
  const auto reports = WaitForReports(2);
  // Measured from the click to now, with 100 ms of slack for timers. reports[1] is the script's
  // link, which has neither an answer nor an opening to report.
  EXPECT_GE(platform::NowMilliseconds() - reports[1].click_time,
            ExternUrlMgr::kAnswerTimeoutMs - 100);
  EXPECT_THAT(opened, ElementsAre(u"http://user.test/"));
  EXPECT_EQ(reports[1].recv_respond, -1);
  EXPECT_EQ(reports[1].open_link, -1);
}

TEST_F(ExternalLinks, ClosingAWindowEndsOnlyItsAppsLinks) {
  server_.Serve("/cgi-bin/app_jump", {.ending = test::Response::Ending::kSilent});
  // Ages count in whole seconds, so the clicks keep clear of the next second.
  ASSERT_TRUE(test::WaitUntil([] { return platform::NowMilliseconds() % 1000 < 500; }));
  // Odd turns go to app 7 and even ones to app 8, three links each. The silent server keeps all
  // six pending.
  for (int i = 0; i < 6; ++i) Click("http://user.test/", true, i % 2 ? 7 : 8);
  EXPECT_EQ(manager_.pending_count(), 6u) << "none is a second old yet";
  manager_.CancelOwnerLinks(7);
  EXPECT_EQ(manager_.pending_count(), 3u);
  // The three cancelled links still report, with -1 for the opening, although they were the user's
  // clicks.
  const auto reports = WaitForReports(3);
  for (const Report& report : reports) EXPECT_EQ(report.open_link, -1);
  EXPECT_THAT(opened, IsEmpty());
  // Forgetting the window drops app 8's three links without a report. The fixture's destructor
  // does the same again and finds nothing left.
  manager_.ForgetOwner(&window_);
  EXPECT_EQ(manager_.pending_count(), 0u);
  EXPECT_EQ(window_.scripts.size(), 3u) << "an owner that goes hears nothing more";
}

TEST(ExternalLinksWithoutHttp, TheUsersClickOpensAtOnce) {
  // The binaries' path leads to an empty folder, so no request goes out: send_request stays -1.
  // The decision falls within the call itself, which is why the reports are read without waiting.
  const auto empty = test::GetHome() / "no-bin";
  std::filesystem::create_directories(empty);
  setenv("VelmoBinPath", empty.c_str(), /*overwrite=*/true);
  opened.clear();
  ReportingWindow window;
  ExternUrlMgr& manager = ExternUrlMgr::Instance();
  manager.SetLinkOpener(NoteOpened);
  manager.OpenExternalLink(3, "http://user.test/", true, &window);
  manager.OpenExternalLink(3, "http://script.test/", false, &window);
  EXPECT_THAT(opened, ElementsAre(u"http://user.test/"));
  ASSERT_EQ(window.scripts.size(), 2u);
  const Report report = ParseReport(window.scripts[0]);
  EXPECT_EQ(report.send_request, -1);
  EXPECT_EQ(report.recv_respond, -1);
  EXPECT_NE(report.open_link, -1);
  EXPECT_EQ(ParseReport(window.scripts[1]).open_link, -1);
  EXPECT_EQ(manager.pending_count(), 0u);
}

}  // namespace
}  // namespace velmo
