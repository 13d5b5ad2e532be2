#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/library.h"
#include "platform/window/window.h"
#include "tests/support/test_server.h"
#include "platform/control/external_access.h"
#include "tests/support/wait.h"
#include "tests/webapp/browser/probe_object.h"
#include "tests/webapp/browser/web_processes.h"
#include "tests/webapp/script/script_page.h"
#include "webapp/interfaces/velmo_module.h"
#include "webapp/interfaces/webkit_exports.h"

namespace velmo {
namespace {

using test::Response;
using test::WaitUntil;

constexpr Rect kPlace{40, 40, 680, 520};

class TopWindow final : public platform::Window {
 public:
  TopWindow() {
    CreateWindow({.kind = platform::WindowKind::kTopLevel, .rect = kPlace, .visible = true});
  }
  std::optional<intptr_t> ProcessWindowMessage(const Message&) override { return std::nullopt; }
};

class Receiver final : public IVLBrowserEvent {
 public:
  HResult OnStatusTextChange(std::u16string_view) override { return kOk; }
  HResult OnNavigateError(HResult error, uint32_t) override {
    errors.push_back(static_cast<uint32_t>(error));
    return kOk;
  }
  HResult Reserved2() override { return kOk; }
  HResult OnDocumentComplete() override {
    ++completed;
    return kOk;
  }
  HResult OnLoadingText(uint32_t, std::u16string_view text) override {
    loading_texts.emplace_back(text);
    return kOk;
  }
  HResult GetAppId(uint32_t* app_id) override {
    *app_id = 200002001;
    return kOk;
  }
  HResult OnNewWindow(std::u16string_view url, bool) override {
    new_windows.emplace_back(url);
    return kOk;
  }
  HResult ExecuteScript(std::u16string_view) override { return kOk; }
  HResult OnScrollDone() override {
    ++ready;
    return kOk;
  }
  HResult OnCommandStateChange(bool, int forward, int back) override {
    states.emplace_back(forward, back);
    return kOk;
  }

  int completed = 0;
  int ready = 0;
  std::vector<uint32_t> errors;
  std::vector<std::u16string> new_windows;
  std::vector<std::u16string> loading_texts;
  std::vector<std::pair<int, int>> states;
};

class RecordingPlugin final : public IVLAPIPlugin {
 public:
  explicit RecordingPlugin(std::vector<std::string>* calls) : calls_(calls) {}
  bool Invoke(std::u16string_view sequence, std::u16string_view command,
              std::string_view json) override {
    calls_->push_back(platform::WideToUtf8(sequence) + " " + platform::WideToUtf8(command) + " " +
                      std::string(json));
    return true;
  }
  bool FreeBuffer(char*) override { return true; }
  void Teardown() override {}

 private:
  std::vector<std::string>* calls_;
};

// The engine as the runtime loads it: by name, through its exports.
class WebKitEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    library_ = platform::Library::Load(kWebKitLibraryName);
    ASSERT_TRUE(library_) << library_.error();
    const auto initialize = library_.Find<int(const WebkitInitBlock*)>("WebkitInitialize");
    const auto create = library_.Find<int(int, IVLBrowser**)>("WebkitCreateInstance");
    ASSERT_TRUE(initialize && create);
    const WebkitInitBlock block{.path = u"\\", .dispatch = nullptr};
    ASSERT_NE(initialize(&block), 0);
    IVLBrowser* browser = nullptr;
    ASSERT_NE(create(0, &browser), 0);
    browser_.reset(browser);
    browser_->SetEventHandler(&receiver_);
    ASSERT_NE(browser_->Create(window_.handle(), Rect::At({}, kPlace.size())), WindowHandle::kNone);
  }
  void TearDown() override {
    if (browser_) browser_->Destroy();
  }

  bool Load(const std::string& path, std::string_view host = "127.0.0.1") {
    const int before = receiver_.completed;
    browser_->Navigate(server_.GetWideUrl(path, host));
    return WaitUntil([&] { return receiver_.completed > before; });
  }

  platform::Library library_;
  test::TestServer server_;
  TopWindow window_;
  Receiver receiver_;
  std::unique_ptr<IVLBrowser> browser_;
};

TEST_F(WebKitEngineTest, HasItsSixExports) {
  for (const char* name : {"WebkitInitialize", "WebkitProcessMsg", "WebkitCreateInstance",
                           "WebkitStartInnerMessagePump", "WebkitEndInnerMessagePump",
                           "WebkitShutDown"}) {
    EXPECT_NE(library_.Find<void()>(name), nullptr) << name;
  }
}

TEST_F(WebKitEngineTest, LoadsAPageAndAnswersForIt) {
  server_.Serve("/page/index.html", Response{.body = "<title>A <B>bold</B> one</title>"});
  ASSERT_TRUE(Load("/page/index.html"));
  EXPECT_TRUE(WaitUntil([&] { return browser_->GetTitle() == u"A bold one"; }));
  const std::u16string url = server_.GetWideUrl("/page/index.html");
  EXPECT_EQ(browser_->GetDocumentUrl(1024), url);
  EXPECT_EQ(browser_->GetDocumentUrl(8), url.substr(0, 7));
  EXPECT_EQ(browser_->GetAppFrameUrl(1024), url) << "no single frame: the document's own";
  server_.Serve("/next", Response{.body = "next"});
  ASSERT_TRUE(Load("/next"));
  ASSERT_TRUE(WaitUntil([&] {
    return std::ranges::find(receiver_.states, std::pair(kCommandUnchanged, 1)) !=
           receiver_.states.end();
  })) << "going back has become possible";
  ASSERT_TRUE(browser_->GoBack());
  EXPECT_TRUE(WaitUntil([&] { return browser_->GetDocumentUrl(1024) == url; }));
}

TEST_F(WebKitEngineTest, ProbesTheAppFrameUntilItIsReady) {
  server_.Serve("/frame", Response{.body = "<body>app</body>"});
  server_.Serve("/one", Response{.body = "<iframe src='/frame'></iframe>"});
  ASSERT_TRUE(Load("/one"));
  ASSERT_TRUE(WaitUntil([&] {
    browser_->OnTimer(kPageReadyTimerId);
    return receiver_.ready > 0;
  }));
  EXPECT_EQ(browser_->GetAppFrameUrl(1024), server_.GetWideUrl("/frame"));
}

TEST_F(WebKitEngineTest, PagesReachTheirBrowsersPlugIn) {
  test::ScriptPage page(200000103);
  std::vector<std::string> calls;
  FindModule<IVelmoModule>(&page.registry())
      ->SetPlugin(std::make_unique<RecordingPlugin>(&calls));
  browser_->SetRegistry(&page.registry());
  ASSERT_TRUE(browser_->SetExternal(&page.external()));
  server_.Serve("/plugin", Response{.body = "<script>window.velmoCallPlugin('7', 'getList', "
                                            "'{\"page\":1}');</script>"});
  ASSERT_TRUE(Load("/plugin"));
  ASSERT_TRUE(WaitUntil([&] { return !calls.empty(); }));
  EXPECT_EQ(calls.front(), "7 getList {\"page\":1}");
  browser_->Destroy();
  browser_->SetRegistry(nullptr);
}

TEST_F(WebKitEngineTest, AWebProcessThatDiesIsANavigationErrorAndAReloadRecovers) {
  server_.Serve("/page", Response{.body = "<title>alive</title>"});
  ASSERT_TRUE(Load("/page"));
  const std::vector<pid_t> processes = test::FindWebProcesses();
  ASSERT_FALSE(processes.empty());
  for (const pid_t process : processes) kill(process, SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return !receiver_.errors.empty(); }));
  EXPECT_EQ(receiver_.errors.front(), 0x800C0008u);
  const int before = receiver_.completed;
  ASSERT_TRUE(browser_->Reload());
  ASSERT_TRUE(WaitUntil([&] { return receiver_.completed > before; }));
  EXPECT_TRUE(WaitUntil([&] { return browser_->GetTitle() == u"alive"; }));
}

TEST_F(WebKitEngineTest, ShowsTheLoadingTextsOfTheVmHostAndOfFrames) {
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

// What the external-access function was told last.
std::u16string last_caller;

void NoteCaller(std::u16string_view document_url) { last_caller = document_url; }

TEST_F(WebKitEngineTest, EachCallIsMadeOnBehalfOfItsOwnDocumentEvenThroughAKeptReference) {
  platform::ConnectExternalAccess();
  const platform::ExternalAccessFunction saved = platform::ReplaceExternalAccessFunction(&NoteCaller);
  std::vector<std::pair<std::u16string, std::u16string>> calls;
  ASSERT_TRUE(browser_->SetExternal(new test::ProbeObject([&](std::u16string tag) {
    calls.emplace_back(std::move(tag), last_caller);
  })));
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
                                         "<iframe src='" + frame + "'></iframe>"});
  ASSERT_TRUE(Load("/top", "app.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return calls.size() == 3; })) << calls.size();
  const std::u16string frame_url = platform::Utf8ToWide(frame);
  EXPECT_EQ(calls[0], std::pair(std::u16string(u"frame"), frame_url));
  EXPECT_EQ(calls[1], std::pair(std::u16string(u"top"), server_.GetWideUrl("/top", "app.localhost")));
  EXPECT_EQ(calls[2], std::pair(std::u16string(u"kept"), frame_url));
  platform::ReplaceExternalAccessFunction(saved);
}

TEST_F(WebKitEngineTest, AsksForNoScrollBarsFromTheNextDocumentOn) {
  server_.Serve("/tall", Response{.body = "<body style='height:3000px'><script>"
                                          "addEventListener('load', () => document.title = 'bars ' +"
                                          " getComputedStyle(document.documentElement).scrollbarWidth);"
                                          "</script></body>"});
  ASSERT_TRUE(Load("/tall"));
  EXPECT_TRUE(WaitUntil([&] { return browser_->GetTitle() == u"bars auto"; }));
  browser_->SetScrollBars(false);
  ASSERT_TRUE(Load("/tall"));
  EXPECT_TRUE(WaitUntil([&] { return browser_->GetTitle() == u"bars none"; }));
}

}  // namespace
}  // namespace velmo
