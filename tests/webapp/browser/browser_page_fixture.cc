/*
 * Holds the checks that a browser engine has to pass with real pages, driven only through
 * IVLBrowser. A test calls Start once with its browser and then a check, which serves pages from
 * the local test server, navigates, and waits in the message loop until the receiver's counts and
 * lists or the title show the outcome. The checks read those counts from zero or add up their own
 * loads, so they expect a fresh fixture. Where an outcome is only logged, LogCapture collects
 * standard error.
 */
#include "tests/webapp/browser/browser_page_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "tests/support/processes.h"
#include "tests/support/wait.h"
#include "tests/webapp/browser/probe_object.h"

namespace velmo::test {

// Must come before any other call here, because the rest goes through the pointer kept from it.
// The browser is not owned and has to outlive the checks.
void BrowserPageFixture::Start(IVLBrowser& browser) {
  page_browser_ = &browser;
  // Set before Create, so that events raised while the browser is being created are received too.
  browser.SetEventHandler(&receiver_);
  ASSERT_NE(browser.Create(window_.handle(), Rect::At({}, TopWindow::kPlace.size())),
            WindowHandle::kNone);
}

bool BrowserPageFixture::Load(const std::string& path, std::string_view host) {
  // Read before navigating, so that a completion left from an earlier page does not end the wait.
  // The result is false when time runs out.
  const int before = receiver_.completed;
  page_browser_->Navigate(server_.GetWideUrl(path, host));
  return WaitUntil([&] { return receiver_.completed > before; });
}

bool BrowserPageFixture::TitleIs(std::u16string_view title) {
  // Waits instead of comparing once, since a title can reach the browser after the load has
  // completed or be changed by a script.
  return WaitUntil([&] { return page_browser_->GetTitle() == title; });
}

void BrowserPageFixture::CheckTheAppFrameIsProbedUntilReady() {
  server_.Serve("/frame", Response{.body = "<body>app</body>"});
  server_.Serve("/top", Response{.body = "<iframe src='/frame'></iframe>"});
  ASSERT_TRUE(Load("/top"));
  ASSERT_TRUE(WaitUntil([&] {
    // The ready timer is played by hand at each turn of the wait, so the probe is repeated until
    // it finds the app's frame ready.
    page_browser_->OnTimer(kPageReadyTimerId);
    return receiver_.ready > 0;
  }));
  EXPECT_EQ(page_browser_->GetAppFrameUrl(1024), server_.GetWideUrl("/frame"));
}

void BrowserPageFixture::CheckAReloadRecoversFromADeadWebProcess() {
  server_.Serve("/page", Response{.body = "<title>alive</title>"});
  ASSERT_TRUE(Load("/page"));
  const std::vector<pid_t> processes = FindWebProcesses();
  ASSERT_FALSE(processes.empty());
  // Nothing tells which process shows the page, so all those found are killed.
  for (const pid_t process : processes) kill(process, SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return !receiver_.errors.empty(); }));
  EXPECT_EQ(receiver_.errors.front(), 0x800C0008u);
  // Taken after the crash, so only a load that the reload itself completes can end the wait.
  const int before = receiver_.completed;
  ASSERT_TRUE(page_browser_->Reload());
  ASSERT_TRUE(WaitUntil([&] { return receiver_.completed > before; }));
  EXPECT_TRUE(TitleIs(u"alive"));
}

void BrowserPageFixture::CheckLoadingTextsOfTheVmHostAndOfFrames() {
  const std::string vm = server_.GetUrl("", "vm.localhost");
  // Set before the first navigation, which has to be recognised as one to the VM host. The address
  // includes the server's port.
  setenv("VELMO_VM_URL", vm.c_str(), /*overwrite=*/true);
  server_.Serve("/frame", Response{.body = "app"});
  server_.Serve("/vm", Response{.body = "<iframe src='/frame'></iframe>"});
  ASSERT_TRUE(Load("/vm", "vm.localhost"));
  // The first text is for the page on the VM host and the second for the frame inside it.
  ASSERT_TRUE(WaitUntil([&] { return receiver_.loading_texts.size() >= 2; }));
  EXPECT_EQ(receiver_.loading_texts[0], u"正在初始化框架") << "the first navigation too";
  EXPECT_EQ(receiver_.loading_texts[1], u"正在加载应用");
  // The same page that brought a text as a frame brings none when it is loaded at the top from the
  // server's usual host.
  ASSERT_TRUE(Load("/frame"));
  EXPECT_EQ(receiver_.loading_texts.size(), 2u) << "no text for a top-level page elsewhere";
}

void BrowserPageFixture::CheckNoScrollBarsFromTheNextDocumentOn() {
  // The overlay scroll bars take no room, so the page reads the style that the view gives it.
  server_.Serve("/tall",
                Response{.body = "<body style='height:3000px'><script>"
                                 "addEventListener('load', () => document.title = 'bars ' +"
                                 " getComputedStyle(document.documentElement).scrollbarWidth);"
                                 "</script></body>"});
  ASSERT_TRUE(Load("/tall"));
  EXPECT_TRUE(TitleIs(u"bars auto"));
  // The page already shown is not looked at again; the setting is checked on a second load of the
  // same address, whose script reads the style afresh.
  page_browser_->SetScrollBars(false);
  ASSERT_TRUE(Load("/tall"));
  EXPECT_TRUE(TitleIs(u"bars none"));
}

// The caller function is run inside each probe call, so it gives the document that the browser
// holds to be calling at that very moment, not the one it ends up with.
void BrowserPageFixture::CheckEachCallIsMadeForItsOwnDocument(
    const std::function<std::u16string()>& caller) {
  std::vector<std::pair<std::u16string, std::u16string>> calls;
  const RefPtr<Dispatch> external(
      new ProbeObject([&](std::u16string tag) { calls.emplace_back(std::move(tag), caller()); }));
  ASSERT_TRUE(page_browser_->SetExternal(external.get()));
  // Another host name makes the frame a different origin from the top page, although one server
  // answers for both.
  const std::string frame = server_.GetUrl("/frame", "other.localhost");
  server_.Serve("/frame", Response{.body = R"(<script>
    const kept = window.external;
    kept.probe('frame');
    window.addEventListener('message', () => kept.probe('kept'));
    parent.postMessage('ready', '*');
  </script>)"});
  // The messages fix the order of the calls. The frame calls and posts 'ready', the top page calls
  // and posts 'again', and the frame calls once more through the object that it kept.
  server_.Serve("/top", Response{.body = "<script>window.addEventListener('message', () => {"
                                         " window.external.probe('top');"
                                         " frames[0].postMessage('again', '*'); });</script>"
                                         "<iframe src='" +
                                         frame + "'></iframe>"});
  ASSERT_TRUE(Load("/top", "app.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return calls.size() == 3; })) << calls.size();
  const std::u16string frame_url = platform::Utf8ToWide(frame);
  EXPECT_EQ(calls[0], std::pair(std::u16string(u"frame"), frame_url));
  EXPECT_EQ(calls[1],
            std::pair(std::u16string(u"top"), server_.GetWideUrl("/top", "app.localhost")));
  // The top page called last before this one, so an address merely remembered from the previous
  // call would be wrong here.
  EXPECT_EQ(calls[2], std::pair(std::u16string(u"kept"), frame_url));
}

namespace {

using testing::HasSubstr;

std::string Hex(uint32_t status) {
  // Eight digits and the terminator: 404 becomes "00000194".
  char text[9];
  std::snprintf(text, sizeof text, "%08x", status);
  return text;
}

// Takes what is written to standard error, where log lines go, while it lives.
class LogCapture {
 public:
  // The duplicate keeps the real standard error reachable while descriptor 2 points to the
  // temporary file, which disappears when it is closed.
  LogCapture() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
    // Text that is still buffered from before belongs to the old target and must leave before the
    // switch.
    std::fflush(stderr);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~LogCapture() {
    // Flushed before the switch back, or captured text would come out on the real standard error.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::fclose(file_);
  }
  // A copy would restore and close the same descriptor and file a second time.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Text() const {
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    ssize_t read = 0;
    // Reads at an offset of its own, the length gathered so far: 0, then 4096, and so on. An
    // ordinary read would move the position that the log is written at. The loop ends at the end
    // of the file or on an error, and the text can be asked for again while the capture goes on.
    while ((read = pread(fileno(file_), buffer, sizeof buffer, static_cast<off_t>(text.size()))) >
           0)
      text.append(buffer, static_cast<size_t>(read));
    return text;
  }

 private:
  std::FILE* file_;
  int saved_;
};

size_t CountFilesNamed(const char* folder, const std::string& prefix) {
  namespace fs = std::filesystem;
  size_t count = 0;
  std::error_code error;
  // getenv gives null when the variable is not set, and there is then nothing to search.
  if (!folder) return 0;
  // Errors go into the code instead of being thrown. One of them ends the walk, and what was
  // counted up to there is returned.
  for (fs::recursive_directory_iterator
           it(folder, fs::directory_options::skip_permission_denied, error),
       end;
       !error && it != end; it.increment(error)) {
    // Compares only the beginning, so a file saved with something added after its name is found as
    // well.
    if (it->path().filename().string().starts_with(prefix)) ++count;
  }
  return count;
}

}  // namespace

void BrowserPageFixture::CheckEveryRefusalOfTheEngineIsANavigationError() {
  // The engine could show this page, but the header asks for it to be saved.
  server_.Serve("/download",
                Response{.body = "<p>saved</p>",
                         .headers = {{"Content-Disposition", "attachment; filename=a.html"}}});
  server_.Serve("/binary", Response{.body = "data", .type = "application/x-velmo-unknown"});
  // Redirects to itself, so the load can never arrive anywhere.
  server_.Serve("/loop", Response{.status = 302, .headers = {{"Location", "/loop"}}});
  struct Case {
    std::u16string url;
    uint32_t status;
    std::string reason;
  };
  // 6000 and 1 are ports that the engine never connects to.
  const Case cases[] = {
      {u"http://127.0.0.1:6000/", 0x800C000C, "restricted network port"},
      {u"http://127.0.0.1:1/app", 0x800C000C, "restricted network port"},
      {server_.GetWideUrl("/download"), 0x800C000A, "download"},
      {server_.GetWideUrl("/binary"), 0x800C000A, "application/x-velmo-unknown"},
      {u"velmo-unknown://app/", 0x800C0002, "reason: "},
      {server_.GetWideUrl("/loop"), 0x800C0014, "redirect"},
  };
  for (const Case& c : cases) {
    const std::string url = platform::WideToUtf8(c.url);
    // Errors and log both start empty for each case, so neither can match what an earlier address
    // left behind.
    receiver_.errors.clear();
    const LogCapture capture;
    page_browser_->Navigate(c.url);
    ASSERT_TRUE(WaitUntil([&] { return !receiver_.errors.empty(); })) << url;
    const std::string log = capture.Text();
    // Compares the whole list: one refusal must be reported as exactly one error.
    EXPECT_EQ(receiver_.errors, std::vector<uint32_t>{c.status}) << url;
    EXPECT_THAT(log, HasSubstr("NavigateError status:" + Hex(c.status))) << url;
    EXPECT_THAT(log, HasSubstr(c.reason)) << url;
  }
  // Not reset between the cases, so this covers all the addresses above.
  EXPECT_EQ(receiver_.completed, 0) << "no engine page stands in for the failures";
  EXPECT_EQ(CountFilesNamed(getenv("HOME"), "a.html"), 0u) << "nothing was downloaded";
}

void BrowserPageFixture::CheckNoFailureForANavigationReplacedOrStopped() {
  server_.Serve("/silent", Response{.ending = Response::Ending::kSilent});
  server_.Serve("/page", Response{.body = "<title>page</title>"});
  page_browser_->Navigate(server_.GetWideUrl("/silent"));
  // Waits until the request has reached the server, so that Stop meets a load under way and not
  // one that has yet to begin.
  ASSERT_TRUE(WaitUntil([&] { return server_.GetRequests("/silent").size() == 1; }));
  ASSERT_TRUE(page_browser_->Stop());
  // This load is not stopped but replaced by the next navigation. The server's list still holds
  // the first request, hence the count of 2.
  page_browser_->Navigate(server_.GetWideUrl("/silent"));
  ASSERT_TRUE(WaitUntil([&] { return server_.GetRequests("/silent").size() == 2; }));
  ASSERT_TRUE(Load("/page"));
  // The page itself leaves a load that has not answered for another.
  server_.Serve("/leave", Response{.body = "<script>location = '/silent';"
                                           " setTimeout(() => location = '/page', 300);</script>"});
  ASSERT_TRUE(Load("/leave"));
  // The three are /page, then /leave, then /page again when the script's timer goes there. The
  // silent loads complete nothing.
  ASSERT_TRUE(WaitUntil([&] { return receiver_.completed == 3; }));
  EXPECT_TRUE(receiver_.errors.empty());
}

void BrowserPageFixture::CheckTheLoadingTextFollowsTheAddressNavigatedTo() {
  const std::string vm = server_.GetUrl("", "vm.localhost");
  setenv("VELMO_VM_URL", vm.c_str(), /*overwrite=*/true);
  server_.Serve("/arrive", Response{.body = "<title>arrive</title>"});
  // The page starts off the VM host and moves there by itself after 50 ms, so the browser is never
  // asked for the second address.
  server_.Serve("/to-vm", Response{.body = "<title>off</title><script>setTimeout(() =>"
                                           " location = '" +
                                           vm + "/arrive', 50);</script>"});
  server_.Serve("/leave", Response{.body = "<title>vm</title><script>setTimeout(() =>"
                                           " location = '" +
                                           server_.GetUrl("/arrive") + "', 50);</script>"});
  page_browser_->Navigate(server_.GetWideUrl("/to-vm"));
  ASSERT_TRUE(TitleIs(u"arrive"));
  // Exactly one text, so the page that was navigated to first brought none.
  EXPECT_EQ(receiver_.loading_texts, std::vector<std::u16string>{u"正在初始化框架"})
      << "for the page on the VM host that the page went to";
  page_browser_->Navigate(server_.GetWideUrl("/leave", "vm.localhost"));
  // The title is still "arrive" from the first half. Without this wait the next one could pass at
  // once, before the page had even loaded.
  ASSERT_TRUE(TitleIs(u"vm"));
  ASSERT_TRUE(TitleIs(u"arrive"));
  // The second text belongs to /leave, which is itself on the VM host.
  EXPECT_EQ(receiver_.loading_texts.size(), 2u) << "none for the page off the VM host";
}

void BrowserPageFixture::CheckAFramesNavigationErrorsAreOnlyLogged() {
  std::string closed;
  {
    // The server lives only in this block. Its address is kept after it has gone, so the first
    // frame is sent to a port where it no longer answers.
    TestServer gone;
    closed = gone.GetUrl("/frame");
  }
  server_.Serve("/missing", Response{.body = "gone", .status = 404});
  server_.Serve("/download",
                Response{.body = "<p>saved</p>",
                         .headers = {{"Content-Disposition", "attachment; filename=f.html"}}});
  // The three frames fail in different ways: no server, an HTTP error that comes with a body, and
  // a download.
  server_.Serve("/frames", Response{.body = "<iframe src='" + closed +
                                            "'></iframe><iframe src='/missing'></iframe>"
                                            "<iframe src='/download'></iframe>"});
  // Starts before the load, because the frames may fail while it is still running.
  const LogCapture capture;
  ASSERT_TRUE(Load("/frames"));
  // Both lines are looked for in the whole text at each turn, so the order in which the frames
  // fail does not matter. The 404 appears as 00000194 in both of its places.
  EXPECT_TRUE(WaitUntil([&] {
    const std::string log = capture.Text();
    return log.find("NavigateError status:" + Hex(0x800C0004)) != std::string::npos &&
           log.find("NavigateError status:00000194, HttpError:00000194") != std::string::npos;
  })) << capture.Text();
  // Shows that the frame did ask for the file, so its absence below is not for want of a request.
  EXPECT_EQ(server_.GetRequests("/download").size(), 1u);
  EXPECT_EQ(CountFilesNamed(getenv("HOME"), "f.html"), 0u) << "a frame saves nothing either";
  EXPECT_TRUE(receiver_.errors.empty());
}

void BrowserPageFixture::CheckEachCallerHasItsDocumentsOrigin(
    const std::function<std::u16string()>& origin) {
  // Kept by tag because the frames load in no fixed order.
  std::map<std::u16string, std::u16string> origins;
  const RefPtr<Dispatch> external(
      new ProbeObject([&](std::u16string tag) { origins[std::move(tag)] = origin(); }));
  ASSERT_TRUE(page_browser_->SetExternal(external.get()));
  // One page serves several frames: it reports what follows the question mark, so /o?upper calls
  // with the tag "upper".
  server_.Serve("/o", Response{.body = "<script>window.external.probe(location.search.slice(1));"
                                       "</script>"});
  const std::string port = server_.GetUrl("", "x").substr(std::string("http://x:").size());
  const std::string app = "app.localhost:" + port;
  const std::string other = "other.localhost:" + port;
  // In the first frame the app's address stands before the @ and is only a user name; the host is
  // the other one. Neither a user name and password nor a host in capitals may change the origin
  // that is reported.
  server_.Serve("/top",
                Response{.body = "<script>window.external.probe('top');</script>"
                                 "<iframe src='http://" +
                                 app + "@" + other +
                                 "/o?app-as-user'></iframe>"
                                 "<iframe src='http://u:p@" +
                                 other +
                                 "/o?password'></iframe>"
                                 "<iframe src='http://OTHER.localhost:" +
                                 port +
                                 "/o?upper'></iframe>"
                                 "<iframe src='/o?sandboxed' sandbox='allow-scripts'></iframe>"
                                 "<iframe src='data:text/html,<script>window.external.probe(`data`)"
                                 "</script>'></iframe>"
                                 "<iframe srcdoc='<script>window.external.probe(`srcdoc`)"
                                 "</script>'></iframe>"
                                 "<script>const blank = document.createElement('iframe');"
                                 "document.body.appendChild(blank);"
                                 "blank.contentWindow.external.probe('blank');</script>"});
  ASSERT_TRUE(Load("/top", "app.localhost"));
  // Two calls come from the top page's own scripts, one of them through the blank frame, and six
  // from the other frames.
  ASSERT_TRUE(WaitUntil([&] { return origins.size() == 8; })) << origins.size();
  const std::u16string app_origin = platform::Utf8ToWide("http://" + app);
  const std::u16string other_origin = platform::Utf8ToWide("http://" + other);
  // The blank frame shares the origin of the page that made it. The sandboxed frame, without
  // allow-same-origin, and the data and srcdoc frames are expected to have the origin "null".
  const std::map<std::u16string, std::u16string> expected = {
      {u"top", app_origin},        {u"blank", app_origin},   {u"app-as-user", other_origin},
      {u"password", other_origin}, {u"upper", other_origin}, {u"sandboxed", u"null"},
      {u"data", u"null"},         {u"srcdoc", u"null"}};
  EXPECT_EQ(origins, expected);
}

void BrowserPageFixture::CheckThePageCannotChangeItsScriptObjects() {
  std::vector<std::u16string> results;
  const RefPtr<Dispatch> external(
      new ProbeObject([&](std::u16string result) { results.push_back(std::move(result)); }));
  ASSERT_TRUE(page_browser_->SetExternal(external.get()));
  // Each attempt is reported as "refused" (the put's error), "other" (another error) or "taken".
  const std::string attempts = R"(<script>
    const outcomes = [];
    const e = window.external;
    const probe = e.probe;
    const attempts = [
      () => { e.probe = 5; },
      () => { 'use strict'; e.probe = 5; },
      () => { delete e.probe; },
      () => { Object.defineProperty(e, 'probe', { value: 1 }); },
      () => { e.added = 1; },
      () => { Object.setPrototypeOf(e, null); },
      () => { window.external = 7; },
      () => { 'use strict'; window.external = 7; },
    ];
    for (const attempt of attempts) {
      try {
        attempt();
        outcomes.push('taken');
      } catch (error) {
        outcomes.push(error.number === -2147467259 ? 'refused' : 'other ' + error);
      }
    }
    const kept = window.external === e && e.probe === probe && !('added' in e);
    probe(location.pathname + ' ' + outcomes.join(',') + (kept ? ' kept' : ' changed'));
  </script>)";
  // The same attempts run in a frame of another origin and in the top page, since each document
  // has a window.external of its own to protect.
  server_.Serve("/frame", Response{.body = attempts});
  server_.Serve("/top",
                Response{.body = attempts + "<iframe src='" +
                                 server_.GetUrl("/frame", "other.localhost") + "'></iframe>"});
  ASSERT_TRUE(Load("/top", "app.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return results.size() == 2; })) << results.size();
  // Either document may report first; sorted, "/frame" comes before "/top".
  std::ranges::sort(results);
  // One word for each of the eight attempts. Those outside strict mode count too: a write that a
  // script would otherwise see silently ignored has to raise the error. The closing "kept" says
  // that the object and its method are still the same and nothing was added.
  const std::u16string refused = u"refused,refused,refused,refused,refused,refused,refused,refused";
  EXPECT_EQ(results, (std::vector<std::u16string>{u"/frame " + refused + u" kept",
                                                  u"/top " + refused + u" kept"}));
}

}  // namespace velmo::test
