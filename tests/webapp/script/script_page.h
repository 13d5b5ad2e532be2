#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_host.h"
#include "tests/webapp/script/page_fakes.h"
#include "webapp/interfaces/module_host.h"
#include "webapp/modules/browser_service_impl.h"
#include "webapp/script/objects/web_external.h"

namespace velmo::test {

// What an app window provides to its modules, as far as tests look at it.
class RecordingModuleHost : public ModuleHost, public IPerformAgent {
 public:
  IPerformAgent& GetPerformAgent() override { return *this; }
  void LogMemoryUse() override { ++memory_logs; }
  void RunAuthorizeWindow(std::u16string_view url) override { authorize_urls.emplace_back(url); }

  HResult EnableMonitor(std::u16string_view name, bool on) override {
    monitors.emplace_back(name, on);
    return kOk;
  }
  HResult GetMonitorLog(std::u16string_view name, uint32_t type_id, IJsonParam* result) override;

  int memory_logs = 0;
  std::vector<std::u16string> authorize_urls;
  std::vector<std::pair<std::u16string, bool>> monitors;
};

// One browser's script API as its page sees it: the shell, the window's record, the registry with
// its modules and the external object.
class ScriptPage {
 public:
  explicit ScriptPage(uint32_t app_id, RunInfo* shared_run_info = nullptr);
  ~ScriptPage();

  // The key that opens restricted methods, obtained as a page would.
  std::u16string ObtainKey();

  // A call as a page of this window makes it, with the key first when there is one.
  CallResult Call(std::u16string_view path, std::vector<Variant> arguments = {},
                  bool want_result = true);
  CallResult CallWithKey(std::u16string_view path, std::vector<Variant> arguments = {},
                         bool want_result = true);

  FakeHost& host() { return *host_; }
  RunInfo& run_info() { return *run_info_; }
  BrowserServiceImpl& registry() { return *registry_; }
  WebExternal& external() { return *external_; }
  RecordingModuleHost module_host;

 private:
  std::shared_ptr<FakeHost> host_;
  std::unique_ptr<RunInfo> own_run_info_;
  RunInfo* run_info_;
  std::unique_ptr<BrowserServiceImpl> registry_;
  RefPtr<WebExternal> external_;
};

// The host that the pages of a test share; made by the first page.
std::shared_ptr<FakeHost> GetSharedHost();

}  // namespace velmo::test

#include "platform/window/window.h"
#include "webapp/interfaces/browser.h"

namespace velmo::test {

// A frame that is never shown and notes what is posted to it.
class RecordingWindow final : public platform::Window {
 public:
  RecordingWindow();
  std::optional<intptr_t> ProcessWindowMessage(const Message& message) override;

  // Delivers what is queued, and gives what this window got since the last call.
  std::vector<Message> TakeMessages();

 private:
  std::vector<Message> messages_;
};

// A browser without a page, which only makes result objects. Tests that watch what is asked of a
// browser override those operations.
class FakeBrowser : public IVLBrowser {
 public:
  WindowHandle Create(WindowHandle, const Rect&) override { return WindowHandle::kNone; }
  bool Destroy() override { return true; }
  WindowHandle GetHwnd() override { return WindowHandle::kNone; }
  bool AppendRequestHeader(OptionalText, OptionalText) override { return false; }
  bool Navigate(std::u16string_view) override { return false; }
  bool GoBack() override { return false; }
  bool GoForward() override { return false; }
  bool Reload() override { return false; }
  bool ReloadAppFrame() override { return false; }
  bool Stop() override { return false; }
  HResult PreTranslateMessage(const Message&) override { return kFail; }
  bool ExecuteScript(std::u16string_view) override { return false; }
  bool SetExternal(Dispatch*) override { return false; }
  void SetRegistry(BrowserService*) override {}
  bool SetEventHandler(IVLBrowserEvent*) override { return false; }
  bool SetScrollBars(bool) override { return false; }
  std::u16string GetDocumentUrl(size_t) override { return {}; }
  std::u16string GetAppFrameUrl(size_t) override { return {}; }
  std::optional<std::u16string> GetTitle() override { return std::nullopt; }
  RefPtr<IJsonParam> CreateJsonParam() override;
};

}  // namespace velmo::test
