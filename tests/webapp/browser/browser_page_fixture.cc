#include "tests/webapp/browser/browser_page_fixture.h"

#include <signal.h>

#include <cstdlib>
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

}  // namespace velmo::test
