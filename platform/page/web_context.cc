#include "platform/page/web_context.h"

#include <dlfcn.h>

#include <string>
#include <utility>

#include "platform/base/glib_ptr.h"
#include "platform/base/log.h"
#include "platform/page/accessibility_bus.h"
#include "platform/page/bridge_server.h"
#include "platform/page/engine_context.h"
#include "platform/page/page_bridge.h"
#include "platform/page/renderer_choice.h"

namespace velmo::platform {
namespace {

bool third_party_cookies_accepted = false;
// Made with the first view and kept to the end of the process.
WebKitWebContext* web_context = nullptr;
// The view whose process StartWebProcessEarly started, until a view takes it, and its group.
WebKitWebView* spare_view = nullptr;
std::shared_ptr<WebProcessGroup> spare_group;

ExternalAccessHook& GetHook() {
  static ExternalAccessHook hook;
  return hook;
}

// The extension lies in a folder of its own beside this library, since the engine loads every
// library in the folder that it is given.
std::string GetExtensionFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&GetExtensionFolder), &info) || !info.dli_fname) return {};
  GCharPtr folder(g_path_get_dirname(info.dli_fname));
  return std::string(folder.get()) + "/page-extension";
}

std::string MakeFolder(const char* base, const char* name) {
  GCharPtr path(g_build_filename(base, "velmo", name, nullptr));
  g_mkdir_with_parents(path.get(), 0700);
  return path.get();
}

// Emitted for each web process as it is started, from inside the call that needs it, so the
// process is given the token that ties it to the group of that call's view.
void OnInitializeExtensions(WebKitWebContext* context, gpointer) {
  BridgeServer& server = BridgeServer::Get();
  const std::shared_ptr<WebProcessGroup> group = WebProcessLaunch::Current();
  if (!group) LogPrint(LogLevel::kWarning, "Page", "A web process started for no view");
  const std::string token = server.AdmitProcess(group);
  webkit_web_context_set_web_extensions_directory(context, GetExtensionFolder().c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new("(ss)", server.socket_path().c_str(), token.c_str()));
}

WebKitWebContext* MakeWebContext() {
  ChoosePageRenderer();
  ChooseAccessibilityBus();
  const std::string data = MakeFolder(g_get_user_data_dir(), "pages");
  const std::string cache = MakeFolder(g_get_user_cache_dir(), "pages");
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager.get());
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(manager.get());
  const std::string cookie_file = data + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(
      cookies, third_party_cookies_accepted ? WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS
                                            : WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);

  const BridgeServer& server = BridgeServer::Get();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  // The engine does not lend the sandbox its extensions' folder by itself, and refuses, critically,
  // a folder that is not there. Pages then go without the script API, which is said once here.
  const std::string extensions = GetExtensionFolder();
  if (g_file_test(extensions.c_str(), G_FILE_TEST_IS_DIR)) {
    webkit_web_context_add_path_to_sandbox(context, extensions.c_str(), TRUE);
  } else {
    LogPrint(LogLevel::kWarning, "Page", "%s is missing: pages get no script API",
             extensions.c_str());
  }
  if (!server.folder().empty()) {
    webkit_web_context_add_path_to_sandbox(context, server.folder().c_str(), FALSE);
  }
  g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(OnInitializeExtensions),
                   nullptr);
  return context;
}

}  // namespace

WebKitWebContext* GetWebContext() {
  if (!web_context) web_context = MakeWebContext();
  return web_context;
}

void StartWebProcessEarly() {
  if (spare_view) return;
  spare_group = std::make_shared<WebProcessGroup>();
  const WebProcessLaunch launch(spare_group);
  spare_view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", GetWebContext(), nullptr));
  g_object_ref_sink(spare_view);
  // Loading launches the process; an empty document costs it next to nothing.
  webkit_web_view_load_uri(spare_view, "about:blank");
}

SpareView TakeSpareView() {
  return {GObjectPtr<WebKitWebView>(std::exchange(spare_view, nullptr)), std::move(spare_group)};
}

// Without pages yet there is no context to tell: it takes the policy when it is made.
void SetThirdPartyCookiesAccepted(bool accepted) {
  third_party_cookies_accepted = accepted;
  if (!web_context) return;
  webkit_cookie_manager_set_accept_policy(
      webkit_web_context_get_cookie_manager(web_context),
      accepted ? WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS : WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
}

void SetExternalAccessHook(ExternalAccessHook hook) { GetHook() = std::move(hook); }

void CallExternalAccessHook(const CallingDocument& caller) {
  // A copy, so that a hook that replaces itself is not destroyed while it runs.
  if (ExternalAccessHook hook = GetHook()) hook(caller);
}

}  // namespace velmo::platform
