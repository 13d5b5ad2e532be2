// The script API as real pages reach it: through the engine, the bridge and window.external.

#include <gmock/gmock.h>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/page/page_view.h"
#include "platform/page/web_context.h"
#include "tests/support/test_server.h"
#include "tests/support/wait.h"
#include "tests/webapp/script/script_page.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/window_messages.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/script/method_filter.h"

namespace velmo {
namespace {

using testing::ElementsAre;

// A bare parent for the page view; it handles no message itself.
class TopLevelWindow final : public platform::Window {
 public:
  TopLevelWindow() {
    CreateWindow(
        {.kind = platform::WindowKind::kTopLevel, .rect = {0, 0, 640, 480}, .visible = true});
  }
  std::optional<intptr_t> ProcessWindowMessage(const Message&) override { return std::nullopt; }
};

// A page of an app window: its script reports by setting the window's title.
class ScriptApiPage : public testing::Test {
 protected:
  explicit ScriptApiPage(uint32_t app_id = 200002001) : page_(app_id) {
    // Titles set by script arrive as messages at this recording window, which is how the tests
    // hear from the page.
    page_.run_info().frameWnd = frame_.handle();
    // Tells the filter which document is calling, so that a frame of another origin is judged by
    // its own origin and not by that of the page around it.
    platform::SetExternalAccessHook([](const platform::CallingDocument& caller) {
      MethodFilter::Instance().SetCallingDocument(caller);
    });
    view_ = platform::PageView::Create({.parent = window_.handle(), .rect = {0, 0, 640, 480}});
    view_->SetExternal(RefPtr<Dispatch>(&page_.external()));
    // Issued before a page loads, because getKey refuses a token that this browser has not given
    // out.
    token_ = *FindModule<AppRunInfo>(&page_.registry())->AddToken(u"");
  }
  ~ScriptApiPage() override {
    // The view goes first, while the hook and the objects that its scripts can reach still exist.
    // The hook serves the whole process, so it must not stay behind for the next test.
    view_.reset();
    platform::SetExternalAccessHook({});
  }

  void Load(const std::string& script, const std::string& body = "") {
    // The body comes before the script, so the script finds its elements already parsed.
    server_.Serve("/app.html", {.body = "<!doctype html><html><body>" + body + "<script>" + script +
                                        "</script></body></html>"});
    ASSERT_TRUE(view_->Navigate(server_.GetWideUrl("/app.html", "a.localhost")));
  }
  // What the page set as its titles, waiting for at least that many.
  std::vector<std::string> WaitForTitles(size_t count) {
    // Titles are collected for the whole test, so the count is a total and not the number of new
    // ones: waiting for 1 and later for 3 returns the first title again with two more.
    EXPECT_TRUE(test::WaitUntil([&] {
      for (const Message& message : frame_.TakeMessages()) {
        // The id is tested first because any_cast throws on a payload of another type.
        if (message.id == kMsgScriptTitle)
          titles_.push_back(std::any_cast<std::string>(message.payload));
      }
      return titles_.size() >= count;
    })) << "the page set "
        << titles_.size() << " titles";
    return titles_;
  }

  // The key, obtained as the page obtains it, and a way to report.
  std::string Prologue() const {
    return "const v = window.external.velmo;"
           "const key = v.system.getKey({clientToken: " +
           std::to_string(token_) +
           "}).key;"
           "const report = (text) => v.window.setTitle(key, {title: String(text)});";
  }

  // Members are destroyed in reverse order, so the page goes before the window whose handle its
  // record holds, and the server goes last.
  test::TestServer server_;
  TopLevelWindow window_;
  test::RecordingWindow frame_;
  test::ScriptPage page_;
  std::unique_ptr<platform::PageView> view_;
  uint32_t token_ = 0;
  std::vector<std::string> titles_;
};

TEST_F(ScriptApiPage, FreeMethodsRunAndRestrictedOnesThrowUntilTheKeyComes) {
  page_.host().SetReply(u"GetVersion", u"3.1");
  // Five results are joined into one title: the version, the number thrown by addEvent without a
  // key, the key's length, the type of the missing app manager, and the answer of addEvent with
  // the key.
  Load(R"(
    const v = window.external.velmo;
    let refused = 0;
    try { v.addEvent({eventName: 'window.min'}); } catch (e) { refused = e.number; }
    const key = v.system.getKey({clientToken: )" +
       std::to_string(token_) + R"(}).key;
    v.window.setTitle(key, {title: [v.system.getVersion().version, refused, key.length,
                                    typeof v.appmanager, v.addEvent(key, {eventName: 'x'})].join()});
  )");
  EXPECT_THAT(WaitForTitles(1),
              ElementsAre("3.1," + std::to_string(kNotImplemented) + ",10,undefined,true"));
}

TEST_F(ScriptApiPage, HostEventsReachTheSubscribedPage) {
  Load(Prologue() + R"(
    v.onClientEvent(key, (text) => report(JSON.parse(text).result.data.shareRet));
    v.setEvent('system.shareApp', (param) => report('set ' + param.shareRet));
    v.addEvent(key, {eventName: 'system.shareApp'});
    report('ready');
  )");
  // Waiting for this title makes sure that both listeners and the subscription are in place before
  // the host sends its event.
  ASSERT_THAT(WaitForTitles(1), ElementsAre("ready"));
  page_.host().SendEvent(u"ShareRet", test::PacketBuffer::Of(7u, 1u));
  // One event reaches both listeners: the first reads the 1 out of JSON text, the second out of an
  // object, and they run in that order.
  EXPECT_THAT(WaitForTitles(3), ElementsAre("ready", "1", "set 1"));
}

TEST_F(ScriptApiPage, MessagesGoBetweenTheOriginsOfOneBrowser) {
  // The frame's document is the caller, so the message carries its origin. A frame of another
  // origin needs no key for it, and gets none.
  server_.Serve("/frame.html", {.body = R"(<!doctype html><script>
    window.external.velmo.postMessage('hi', ')" +
                                        server_.GetUrl("/any/path", "a.localhost") + R"(');
  </script>)"});
  // The listener is set before the frame is added, so the message cannot come too early. The frame
  // names a full address with a path as its target, yet the message arrives, so only the origin of
  // that address matters.
  Load(Prologue() + R"(
    v.onMessage((m) => report(m.origin + ' says ' + m.data));
    const frame = document.createElement('iframe');
    frame.src = ')" +
       server_.GetUrl("/frame.html", "b.localhost") +
       R"(';
    document.body.appendChild(frame);
  )");
  EXPECT_THAT(WaitForTitles(1), ElementsAre(server_.GetUrl("", "b.localhost") + " says hi"));
}

class StorePage : public ScriptApiPage {
 protected:
  // With the store's ID the page has an app manager and its calls need no key.
  StorePage() : ScriptApiPage(kAppStoreId) {}
};

// The picture is built with an explicit length because it contains zero bytes, at which a plain C
// string would end.
TEST_F(StorePage, TheInstallAnimationStartsFromTheLogoThatThePageShows) {
  // One transparent pixel.
  const std::string logo(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
      "\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
      "\xc0\xf0\x1f\x00\x05\x00\x01\xff\x89\x99\x3d\x1d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
      "\x82",
      70);
  server_.Serve("/logo.png", {.body = logo, .type = "image/png"});
  Load("", R"(<img src="/logo.png">)");
  // The page's relative address resolves to this one, so it is also what images[0].src passes to
  // installApp.
  const std::u16string url = server_.GetWideUrl("/logo.png", "a.localhost");
  // Navigate may return before the picture has loaded, and the animation can use it only once it
  // is in the cache.
  ASSERT_TRUE(test::WaitUntil([&] { return platform::FindCachedPicture(url).has_value(); }));
  ASSERT_TRUE(
      view_->RunScript(uR"(
    const v = window.external.velmo;
    v.appmanager.installApp({appID: 8, appLogoURL: document.images[0].src,
                             appIconRect: {left: 1, top: 2, width: 3, height: 4}});
    v.window.setTitle({title: 'installed'});
  )"));
  // The title is set after installApp has returned, so the host's record is complete once it
  // arrives.
  ASSERT_THAT(WaitForTitles(1), ElementsAre("installed"));
  const auto animations = page_.host().GetCalls(u"DoPreInstallAnimation");
  ASSERT_EQ(animations.size(), 1u);
  const std::u16string path = platform::FromNativePath(*platform::FindCachedPicture(url));
  // The rectangle goes in as a position and a size and comes out as edges: left 1, right 1 + 3 =
  // 4, top 40 and bottom 40 + 4 = 44. The top lies 38 below the 2 that the page gave. The picture
  // is named by its cached file, not by its URL.
  EXPECT_EQ(test::ToHex(animations[0].elements), test::HexOf(8u, path, 1, 40, 4, 44));
  EXPECT_EQ(platform::ReadFile(path), logo);
}

}  // namespace
}  // namespace velmo
