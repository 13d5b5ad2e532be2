// What a frame of another origin may do with the script API of the page that embeds it, the same
// in both engines.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/control/external_access.h"
#include "tests/support/wait.h"
#include "tests/webapp/browser/browser_page_fixture.h"
#include "tests/webapp/script/script_page.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/script/method_filter.h"

namespace velmo::test {
namespace {

// Tells the gate of every call, as the runtime's hook does.
class GateHearsCallers {
 public:
  // Connects the access hook first, then puts Tell in place and keeps the previous function for
  // the destructor.
  GateHearsCallers() {
    platform::ConnectExternalAccess();
    saved_ = platform::ReplaceExternalAccessFunction(&Tell);
  }
  // MethodFilter is a singleton, so the page URL is cleared as well; otherwise the last caller of
  // this check would still be set in the next test.
  ~GateHearsCallers() {
    platform::ReplaceExternalAccessFunction(saved_);
    MethodFilter::Instance().SetPageUrl(u"");
  }

 private:
  static void Tell(const platform::CallingDocument& caller) {
    MethodFilter::Instance().SetCallingDocument(caller);
  }

  platform::ExternalAccessFunction saved_ = nullptr;
};

// A frame's way to report: a request that the server notes, and the outcome of a call as "ran" or
// the code that it threw.
constexpr char kReport[] = R"(
const v = window.external.velmo;
function tell(what) {
  const request = new XMLHttpRequest();
  request.open('GET', '/heard?' + encodeURIComponent(what), false);
  request.send();
}
function attempt(name, call) {
  try { call(); tell(name + '=ran'); } catch (e) { tell(name + '=' + (e.number >>> 0).toString(16)); }
}
)";

// The body precedes the script, so the iframes already exist when the script runs, and kReport
// precedes the page's own script, which uses its `v`, `tell` and `attempt`.
std::string Page(const std::string& script, const std::string& body = "") {
  return "<!doctype html><body>" + body + "<script>" + kReport + script + "</script></body>";
}

}  // namespace

std::vector<std::string> BrowserPageFixture::HeardFromFrames() const {
  return server_.GetDecodedQueries("/heard");
}

// Looks for the whole decoded text, so "setTitle=ran" is not satisfied by "own setTitle=ran".
bool BrowserPageFixture::WaitToHear(const std::string& what) const {
  return WaitUntil([&] { return std::ranges::count(HeardFromFrames(), what) > 0; });
}

// Has to run before the page is loaded, since the page's scripts use window.external at once and
// report to "/heard". The ScriptPage stays the caller's and must outlive its use by the browser.
void BrowserPageFixture::UseScriptPage(ScriptPage& page) {
  server_.Serve("/heard", {.body = "", .type = "text/plain"});
  page_browser_->SetRegistry(&page.registry());
  ASSERT_TRUE(page_browser_->SetExternal(&page.external()));
}

void BrowserPageFixture::CheckAFrameOfAnotherOriginIsAGuestOfAnApp() {
  const GateHearsCallers gate;
  ScriptPage page(200002001);
  page.host().SetReply(u"GetVersion", u"3.1");
  UseScriptPage(page);
  // The guest asks for a key with clientToken 1. Making sure that this token is valid shows that
  // the refusal comes from who is calling and not from a bad token.
  const uint32_t token = *FindModule<AppRunInfo>(&page.registry())->AddToken(u"");
  ASSERT_EQ(token, 1u) << "the token that a guest would guess";
  // The guest even has the key: the top document hands it over.
  server_.Serve("/guest", {.body = Page(R"(
    window.addEventListener('message', (event) => {
      const key = event.data;
      attempt('getKey', () => v.system.getKey({clientToken: 1}));
      attempt('setKey', () => v.system.setKey({key: '0000000000'}));
      attempt('setTitle', () => v.window.setTitle(key, {title: 'taken'}));
      attempt('onClientEvent', () => v.onClientEvent(key, () => {}));
      attempt('addEvent', () => v.addEvent(key, {eventName: 'system.velmoID'}));
      attempt('setEvent', () => v.setEvent('app.pushParam', () => {}));
      attempt('notify', () => v.window.postMessage({eventName: 'app.pushParam'}));
      attempt('getVersion', () => v.system.getVersion());
      attempt('onMessage', () => v.onMessage(() => {}));
      attempt('postMessage', () => v.postMessage('hi', '*'));
      attempt('unloadPage', () => v.unloadPage());
      tell('guest done');
    });
    parent.postMessage('ready', '*');
  )")});
  server_.Serve("/own", {.body = Page(R"(
    const key = v.system.getKey({clientToken: 1}).key;
    attempt('own setTitle', () => v.window.setTitle(key, {title: 'own'}));
  )")});
  // The guest posts 'ready' once its listener is in place, and the top document answers by posting
  // its key to frames[1], the second iframe. The guest's calls therefore start with a genuine key
  // in hand.
  server_.Serve("/top",
                {.body = Page(R"(
    const key = v.system.getKey({clientToken: 1}).key;
    window.addEventListener('message', () => frames[1].postMessage(key, '*'));
    attempt('top setTitle', () => v.window.setTitle(key, {title: 'top'}));
  )",
                              "<iframe src='/own'></iframe><iframe src='" +
                                  server_.GetUrl("/guest", "ad.localhost") + "'></iframe>")});
  // "/own" is a relative address and so shares app.localhost with the top document, while the
  // guest comes from ad.localhost and has another origin.
  ASSERT_TRUE(Load("/top", "app.localhost"));
  // Reports are synchronous requests and this one is sent last, so the guest's other outcomes have
  // reached the server by now.
  ASSERT_TRUE(WaitToHear("guest done"));
  EXPECT_TRUE(WaitToHear("own setTitle=ran"));
  EXPECT_TRUE(WaitToHear("top setTitle=ran"));
  // The page turns the error number into unsigned hex: -2147467263 >>> 0 is 2147500033, which
  // reads 80004001. A count of exactly 1 also rules out a call that went unreported.
  for (const char* refused :
       {"getKey", "setKey", "setTitle", "onClientEvent", "addEvent", "setEvent", "notify"}) {
    EXPECT_EQ(std::ranges::count(HeardFromFrames(), std::string(refused) + "=80004001"), 1)
        << refused;
  }
  for (const char* free : {"getVersion", "onMessage", "postMessage", "unloadPage"}) {
    EXPECT_EQ(std::ranges::count(HeardFromFrames(), std::string(free) + "=ran"), 1) << free;
  }
  // Looks at the state behind the refused setKey as well: the guest's key must not have been
  // stored.
  EXPECT_NE(page.run_info().accessKey, u"0000000000");
  // The ScriptPage is local to this function, so the browser is ended and its registry pointer
  // cleared before the page goes out of scope.
  page_browser_->Destroy();
  page_browser_->SetRegistry(nullptr);
}

void BrowserPageFixture::CheckAFrameOfAnotherOriginIsAGuestOfTheAppStore() {
  const GateHearsCallers gate;
  ScriptPage page(kAppStoreId);
  UseScriptPage(page);
  server_.Serve("/guest", {.body = Page(R"(
    attempt('install', () => v.appmanager.installApp({appID: 8}));
    attempt('uninstall', () => v.appmanager.uninstallApp({appID: 8}));
  )")});
  server_.Serve("/store", {.body = Page(R"(
    attempt('store uninstall', () => v.appmanager.uninstallApp({appID: 9}));
  )",
                                        "<iframe src='" + server_.GetUrl("/guest", "ad.localhost") +
                                            "'></iframe>")});
  ASSERT_TRUE(Load("/store", "store.localhost"));
  // The guest and the store page report independently, so each outcome is waited for on its own.
  EXPECT_TRUE(WaitToHear("install=80004001"));
  EXPECT_TRUE(WaitToHear("uninstall=80004001"));
  EXPECT_TRUE(WaitToHear("store uninstall=ran"));
  // The refused calls must not have reached the host at all. The single UninstallApp is the one
  // for app 9, which the store page itself made.
  EXPECT_TRUE(page.host().GetCalls(u"InstallApp").empty());
  EXPECT_EQ(page.host().GetCalls(u"UninstallApp").size(), 1u) << "the store's own";
  page_browser_->Destroy();
  page_browser_->SetRegistry(nullptr);
}

}  // namespace velmo::test
