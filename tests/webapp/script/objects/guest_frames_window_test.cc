// Frames of another origin in the platform's windows, as the user meets them: the wallpaper store's
// settings page inside the VM page with an advertisement inside it, and an app store page with one.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/base/text.h"
#include "tests/support/wait.h"
#include "tests/webapp/windows/app_window_fixture.h"
#include "webapp/wallpaper/wallpaper_store_wnd.h"

namespace velmo {
namespace {

using platform::Utf8ToWide;

// A page's way to tell the server, and the outcome of a call as "ran", "returned VALUE" or the code
// that it threw.
constexpr char kReport[] = R"(<script>
function tell(what) {
  const request = new XMLHttpRequest();
  request.open('GET', '/heard?' + encodeURIComponent(what), false);
  request.send();
}
function attempt(name, call) {
  try { tell(name + ' returned ' + call()); }
  catch (e) { tell(name + ' threw ' + (e.number >>> 0).toString(16)); }
}
</script>)";

// An advertisement that tries what the page around it may do.
constexpr char kGuest[] = R"(<script>
const v = window.external.velmo;
attempt('guest key', () => v.system.getKey({clientToken: 1}).key);
attempt('guest plug-in', () => window.velmoCallPlugin('g', 'SetDefaultWallpaper', ''));
attempt('guest edit', () => window.velmoCallPlugin('g', 'EditPic',
                                                  '{"url":["/etc/hosts"],"beautifyType":3}'));
attempt('guest install', () => v.appmanager.installApp({appID: 200002001}));
</script>)";

class GuestFramesInWindows : public test::AppWindowTest {
 protected:
  GuestFramesInWindows() {
    // As the wallpaper store's own test: the software GL driver stays loaded for the sanitizer.
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    RegisterWallpaperStoreWindow();
    server_.Serve("/guest", {.body = kReport + std::string(kGuest)});
    guest_ = server_.GetUrl("/guest", "ad.localhost");
  }

  std::string guest_;
};

TEST_F(GuestFramesInWindows, TheWallpaperStoresSettingsPageWorksAndAFrameInsideItGetsNothing) {
  const std::string vm = server_.GetUrl("", "vm.localhost");
  const std::string modules = server_.GetUrl("", "modules.localhost");
  setenv("VELMO_VM_URL", vm.c_str(), /*overwrite=*/true);
  setenv("VELMO_MODULE_PAGES_URL", modules.c_str(), /*overwrite=*/true);
  host_.SetReply(u"GetCurrentAccount", 10001u);
  host_.SetReply(u"SetVelmoBkg", true);
  host_.app_infos[kWallpaperStoreId] =
      test::PacketBuffer::Of(u"", u"wallpaper-key", u"", u"", u"Wallpapers", u"", u"", u"", 10001u,
                             false, false, false, true, true, 600u, 800u);
  const std::string settings = modules + "/wallpapersetting/index.html";
  // The VM page shows the page whose address follows its own name.
  server_.Serve("/vm.html" + settings, {.body = R"(<script>
    const frame = document.createElement('iframe');
    frame.src = location.href.slice(location.href.indexOf('/vm.html') + 8);
    document.documentElement.appendChild(frame);
  </script>)"});
  server_.Serve("/wallpapersetting/index.html", {.body = kReport + std::string(R"(<script>
    const v = window.external.velmo;
    const token = Number(new URLSearchParams(location.hash.slice(1)).get('clienttoken'));
    const key = v.system.getKey({clientToken: token}).key;
    v.onClientEvent(key, (text) => tell('answer ' + JSON.parse(text).cmd));
    attempt('settings plug-in', () => window.velmoCallPlugin('s', 'GetHistoryPic', ''));
    const frame = document.createElement('iframe');
    frame.src = ')") + guest_ + "';\n document.documentElement.appendChild(frame);\n</script>"});

  ASSERT_TRUE(Run(kWallpaperStoreId));
  EXPECT_TRUE(WaitToHear("settings plug-in returned true"));
  EXPECT_TRUE(WaitToHear("answer GetHistoryPic"));
  EXPECT_TRUE(WaitToHear("guest key threw 80004001"));
  EXPECT_TRUE(WaitToHear("guest plug-in returned false"));
  EXPECT_TRUE(WaitToHear("guest edit returned false"));
  EXPECT_TRUE(host_.GetCalls(u"SetVelmoBkg").empty()) << "the desktop is the user's";
  for (const std::string& heard : Heard()) EXPECT_NE(heard, "answer EditPic");
}

TEST_F(GuestFramesInWindows, AFrameInTheAppStoreInstallsNothing) {
  host_.app_infos[kAppStoreId] =
      test::PacketBuffer::Of(u"", u"store-key", u"", u"", u"App store", u"", u"", u"", 10001u,
                             false, false, false, true, true, 553u, 800u);
  server_.Serve("/appstore", {.body = kReport + std::string(R"(<script>
    attempt('store uninstall', () => window.external.velmo.appmanager.uninstallApp({appID: 9}));
  </script><iframe src=')") + guest_ + "'></iframe>"});
  ASSERT_TRUE(Run(kAppStoreId));
  EXPECT_TRUE(WaitToHear("store uninstall returned undefined")) << "the store's own page";
  EXPECT_TRUE(WaitToHear("guest install threw 80004001"));
  EXPECT_TRUE(WaitToHear("guest key threw 80004001"));
  EXPECT_TRUE(host_.GetCalls(u"InstallApp").empty());
  EXPECT_EQ(host_.GetCalls(u"UninstallApp").size(), 1u);
}

}  // namespace
}  // namespace velmo
