/*
 * Stands in for the shell and the platform's sites so that tests can run real app windows. AddApp
 * serves a probe page and stores the packet that the fake host returns when the runtime asks about
 * the app; Run then has the factory create its window. The page's scripts send back what they
 * hear, early on through requests and at its end through host calls, and Heard merges the two.
 * Apps must be added before they are run, and the destructor closes the windows while the host and
 * the server still exist.
 */
#include "tests/webapp/windows/app_window_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "platform/base/delete_soon.h"
#include "platform/base/text.h"
#include "tests/support/wait.h"
#include "webapp/launch.h"
#include "webapp/windows/web_app_factory.h"
#include "webapp/windows/web_app_wnd_base.h"

namespace velmo::test {
namespace {

using platform::NumberToWide;
using platform::Utf8ToWide;

// Tells the server first that the page has loaded, and then, in a script of its own, sets up its
// part of the script API.
constexpr char kTellScript[] = R"(
const app = location.pathname.split('/')[1];
function tell(what) {
  const request = new XMLHttpRequest();
  request.open('GET', '/heard?' + encodeURIComponent(app + ':' + what), false);
  request.send();
}

window.onerror = function (message) { tell('error=' + message); };
tell('loaded');
)";

// Uses `app` from the first script, since top-level declarations are shared between a page's
// scripts, and leaves `velmo`, `key`, `hear` and `tellTheShell` to the extra script. The token is
// read from the query: a page whose token is in its fragment gets 0 here, so tests of such a page
// go by "loaded", which needs no key.
constexpr char kProbeScript[] = R"(
const velmo = window.external.velmo;
const token = Number(new URLSearchParams(location.search).get('clienttoken'));
const key = velmo.system.getKey({clientToken: token}).key;
// Once it has the script API, the page never blocks on the server: the runtime waits only briefly
// for a page. What it hears as its window goes it tells the shell at once, as the page id of
// "RunSettingCenter", since nothing of the page may be left to send a request afterwards.
function hear(what) {
  fetch('/heard?' + encodeURIComponent(app + ':' + what));
}
function tellTheShell(what) {
  velmo.system.runSettingCenter(key, {pageID: app + ':' + what});
}
velmo.onClientEvent(key, function (text) {
  const name = (typeof text === 'string' ? JSON.parse(text) : text).cmd;
  (name === 'system.exit' || name === 'window.close' ? tellTheShell : hear)(name);
});
for (const name of ['system.exit', 'system.netConnect', 'system.netDisconnect',
                    'system.loginSuccess', 'window.close', 'payment.stateChange']) {
  velmo.addEvent(key, {eventName: name});
}
velmo.setEvent('app.pushParam', function (param) { hear('push=' + param.pushParam); });
velmo.setEvent('system.velmoID', function (param) { hear('id=' + param.velmoID); });
)";

}  // namespace

// The extra script shares a script element with the final "ready", so an exception in it
// suppresses "ready" and shows up as "error=..." instead. "loaded" comes from the element before
// and is told even then.
std::string MakeProbePage(const std::string& extra_script) {
  return "<!doctype html><html><head><title>Probe</title></head><body><p>probe</p><script>" +
         std::string(kTellScript) + "</script><script>" + kProbeScript + extra_script +
         "\nhear('ready');</script></body></html>";
}

AppWindowTest::AppWindowTest() {
  const std::string base = server_.GetUrl("");
  // Sends the platform's addresses to the loopback server. A test that wants another address sets
  // it again before it calls Run.
  for (const char* setting :
       {"VELMO_VM_URL", "VELMO_LOGIN_URL", "VELMO_KIX_LOGIN_URL", "VELMO_APPSTORE_URL",
        "VELMO_APPSTORE_CGI_URL", "VELMO_MODULE_PAGES_URL"}) {
    setenv(setting, base.c_str(), /*overwrite=*/true);
  }
  server_.Serve("/blank.html", {.body = "<!doctype html><title>blank</title>"});
  server_.Serve("/heard", {.body = "", .type = "text/plain"});
  // With 2, an app starts online and loads its page at once; the offline test answers 1 instead.
  host_.SetReply(u"GetLoginStatu", 2u);
  host_.SetReply(u"IsAppDown", false);
}

AppWindowTest::~AppWindowTest() {
  // The list of requests shows how far the pages got, which a timed-out wait does not say by
  // itself.
  if (HasFailure()) {
    for (const Request& request : server_.GetRequests()) {
      std::fprintf(stderr, "requested: %s %s?%s\n", request.host.c_str(), request.path.c_str(),
                   request.query.c_str());
    }
  }
  // Closing windows still calls the host and may send requests, so it has to happen here, before
  // the members are destroyed.
  Exit();
  // As the shell's loop would once Exit has returned.
  platform::RunPendingDeletes();
}

std::optional<PacketBuffer> AppWindowTest::Host::Answer(HostCall& call) {
  if (call.api != u"QueryAppInfoEx") return FakeHost::Answer(call);
  // This branch does not reach the base class's Answer, so it records the call itself, including a
  // lookup that finds no record.
  calls.push_back(call);
  const auto info = app_infos.find(PacketReader(call.elements).PopU32());
  if (info == app_infos.end()) return std::nullopt;
  return info->second;
}

std::string AppWindowTest::PagePath(uint32_t app_id) {
  // The scripts take the first part of the path as the app's name: "/200002001/vm.html" makes the
  // page report as "200002001".
  return '/' + std::to_string(app_id) + "/vm.html";
}

void AppWindowTest::AddApp(const App& app) {
  server_.Serve(PagePath(app.id), {.body = MakeProbePage(app.extra_script)});
  // The runtime hosts an app's "index" page in the platform's "vm" page.
  const std::string index = '/' + std::to_string(app.id) + "/index.html" + app.rest;
  // An origin of the app's own changes just the run URL; the page is still served here, so a
  // request for it can be counted.
  const std::u16string run_url =
      Utf8ToWide(app.origin.empty() ? server_.GetUrl(index) : app.origin + index);
  // The packet is read by position, so values must keep their order and types. Adding the same id
  // again replaces the record.
  host_.app_infos[app.id] =
      PacketBuffer::Of(Utf8ToWide(app.engine), u"key-" + NumberToWide(app.id), u"", run_url,
                       u"App " + NumberToWide(app.id), u"", u"", u"", 10001u, app.multi_tab, false,
                       false, true, true, 600u, 800u);
}

bool AppWindowTest::Run(uint32_t app_id, const std::u16string& launch_line) {
  return WebAppFactory::Instance().CreateWebApp(
      MakeRunInfo(app_id, FakeHost::kClassId, launch_line.c_str()));
}

void AppWindowTest::Exit() { WebAppFactory::Instance().CloseAllWebApps(); }

std::vector<std::string> AppWindowTest::Heard() const {
  // Requests come first and host calls after them, whatever their order in time, so positions can
  // be compared only within one of the two groups.
  std::vector<std::string> heard = server_.GetDecodedQueries("/heard");
  for (HostCall& call : host_.GetCalls(u"RunSettingCenter")) {
    heard.push_back(platform::WideToUtf8(PacketReader(call.elements).PopString()));
  }
  return heard;
}

bool AppWindowTest::WaitToHear(const std::string& what) {
  // Matches a whole entry, and one told before the call counts too. Waiting for a repeat of the
  // same text means counting the entries of Heard instead.
  return WaitUntil([&] {
    for (const std::string& text : Heard()) {
      if (text == what) return true;
    }
    return false;
  });
}

std::vector<Request> AppWindowTest::RequestsFor(const std::string& path) const {
  return server_.GetRequests(path);
}

WebAppWndBase* AppWindowTest::FindWindow(uint32_t app_id) const {
  return WebAppFactory::Instance().FindWebAppWnd(app_id);
}

void AppWindowTest::SendToWindow(uint32_t app_id, uint32_t message, uintptr_t wparam,
                                 intptr_t lparam) {
  WebAppWndBase* window = FindWindow(app_id);
  // Leaves this function alone when there is no window; the calling test is marked as failed but
  // goes on.
  ASSERT_NE(window, nullptr);
  bool handled = true;
  window->OnAppMessage({.id = message, .wparam = wparam, .lparam = lparam}, handled);
}

}  // namespace velmo::test
