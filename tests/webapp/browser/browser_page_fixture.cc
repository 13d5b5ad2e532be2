#include "tests/webapp/browser/browser_page_fixture.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "tests/support/processes.h"
#include "tests/support/wait.h"
#include "tests/webapp/browser/probe_object.h"

namespace velmo::test {

void BrowserPageFixture::Start(IVLBrowser& browser) {
  page_browser_ = &browser;
  browser.SetEventHandler(&receiver_);
  ASSERT_NE(browser.Create(window_.handle(), Rect::At({}, TopWindow::kPlace.size())),
            WindowHandle::kNone);
}

bool BrowserPageFixture::Load(const std::string& path, std::string_view host) {
  const int before = receiver_.completed;
  page_browser_->Navigate(server_.GetWideUrl(path, host));
  return WaitUntil([&] { return receiver_.completed > before; });
}

bool BrowserPageFixture::TitleIs(std::u16string_view title) {
  return WaitUntil([&] { return page_browser_->GetTitle() == title; });
}

void BrowserPageFixture::CheckTheAppFrameIsProbedUntilReady() {
  server_.Serve("/frame", Response{.body = "<body>app</body>"});
  server_.Serve("/top", Response{.body = "<iframe src='/frame'></iframe>"});
  ASSERT_TRUE(Load("/top"));
  ASSERT_TRUE(WaitUntil([&] {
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
  for (const pid_t process : processes) kill(process, SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return !receiver_.errors.empty(); }));
  EXPECT_EQ(receiver_.errors.front(), 0x800C0008u);
  const int before = receiver_.completed;
  ASSERT_TRUE(page_browser_->Reload());
  ASSERT_TRUE(WaitUntil([&] { return receiver_.completed > before; }));
  EXPECT_TRUE(TitleIs(u"alive"));
}

void BrowserPageFixture::CheckLoadingTextsOfTheVmHostAndOfFrames() {
  const std::string vm = server_.GetUrl("", "vm.localhost");
  setenv("VELMO_VM_URL", vm.c_str(), /*overwrite=*/true);
  server_.Serve("/frame", Response{.body = "app"});
  server_.Serve("/vm", Response{.body = "<iframe src='/frame'></iframe>"});
  ASSERT_TRUE(Load("/vm", "vm.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return receiver_.loading_texts.size() >= 2; }));
  EXPECT_EQ(receiver_.loading_texts[0], u"正在初始化框架") << "the first navigation too";
  EXPECT_EQ(receiver_.loading_texts[1], u"正在加载应用");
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
  page_browser_->SetScrollBars(false);
  ASSERT_TRUE(Load("/tall"));
  EXPECT_TRUE(TitleIs(u"bars none"));
}

void BrowserPageFixture::CheckEachCallIsMadeForItsOwnDocument(
    const std::function<std::u16string()>& caller) {
  std::vector<std::pair<std::u16string, std::u16string>> calls;
  const RefPtr<Dispatch> external(
      new ProbeObject([&](std::u16string tag) { calls.emplace_back(std::move(tag), caller()); }));
  ASSERT_TRUE(page_browser_->SetExternal(external.get()));
  const std::string frame = server_.GetUrl("/frame", "other.localhost");
  server_.Serve("/frame", Response{.body = R"(<script>
    const kept = window.external;
    kept.probe('frame');
    window.addEventListener('message', () => kept.probe('kept'));
    parent.postMessage('ready', '*');
  </script>)"});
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
  EXPECT_EQ(calls[2], std::pair(std::u16string(u"kept"), frame_url));
}

void BrowserPageFixture::CheckEachCallerHasItsDocumentsOrigin(
    const std::function<std::u16string()>& origin) {
  std::map<std::u16string, std::u16string> origins;
  const RefPtr<Dispatch> external(
      new ProbeObject([&](std::u16string tag) { origins[std::move(tag)] = origin(); }));
  ASSERT_TRUE(page_browser_->SetExternal(external.get()));
  server_.Serve("/o", Response{.body = "<script>window.external.probe(location.search.slice(1));"
                                       "</script>"});
  const std::string port = server_.GetUrl("", "x").substr(std::string("http://x:").size());
  const std::string app = "app.localhost:" + port;
  const std::string other = "other.localhost:" + port;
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
                                 "<script>const blank = document.createElement('iframe');"
                                 "document.body.appendChild(blank);"
                                 "blank.contentWindow.external.probe('blank');</script>"});
  ASSERT_TRUE(Load("/top", "app.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return origins.size() == 7; })) << origins.size();
  const std::u16string app_origin = platform::Utf8ToWide("http://" + app);
  const std::u16string other_origin = platform::Utf8ToWide("http://" + other);
  const std::map<std::u16string, std::u16string> expected = {
      {u"top", app_origin},        {u"blank", app_origin},   {u"app-as-user", other_origin},
      {u"password", other_origin}, {u"upper", other_origin}, {u"sandboxed", u"null"},
      {u"data", u"null"}};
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
  server_.Serve("/frame", Response{.body = attempts});
  server_.Serve("/top",
                Response{.body = attempts + "<iframe src='" +
                                 server_.GetUrl("/frame", "other.localhost") + "'></iframe>"});
  ASSERT_TRUE(Load("/top", "app.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return results.size() == 2; })) << results.size();
  std::ranges::sort(results);
  const std::u16string refused = u"refused,refused,refused,refused,refused,refused,refused,refused";
  EXPECT_EQ(results, (std::vector<std::u16string>{u"/frame " + refused + u" kept",
                                                  u"/top " + refused + u" kept"}));
}

}  // namespace velmo::test
