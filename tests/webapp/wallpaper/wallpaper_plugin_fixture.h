#pragma once

// A wallpaper plug-in among fakes of what surrounds it: the page's "velmo" module, the window of
// the wallpaper store, the shell and the dialogs.

#include <gmock/gmock.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/json.h"
#include "tests/support/fake_host.h"
#include "tests/support/private_home.h"
#include "tests/support/test_server.h"
#include "tests/support/wait.h"
#include "webapp/common/folders.h"
#include "webapp/common/text_helpers.h"
#include "webapp/interfaces/window_directory.h"
#include "webapp/wallpaper/wallpaper_store_module_impl.h"

namespace velmo::test {

class FakeVelmoModule final : public IVelmoModule {
 public:
  struct Delivery {
    std::string name;
    std::string text;
  };

  bool SetCallback(std::u16string_view, std::shared_ptr<IJsonCallback>) override { return true; }
  bool Subscribe(OptionalText) override { return true; }
  bool Unsubscribe(OptionalText) override { return true; }
  bool SetEventSink(std::shared_ptr<IJsonCallback>) override { return true; }
  bool CallPlugin(std::u16string_view, std::u16string_view, std::string_view) override {
    return false;
  }
  bool SetPlugin(std::unique_ptr<IVLAPIPlugin>) override { return true; }
  bool FreePluginBuffer(char*) override { return false; }
  bool PostMessageToOrigin(std::u16string_view, std::u16string_view) override { return false; }
  bool AddMessageListener(std::shared_ptr<IJsonCallback>) override { return false; }
  bool RemoveMessageListener() override { return true; }
  bool OnEvent(std::string_view name, std::string_view text) override {
    events.push_back({std::string(name), std::string(text)});
    return true;
  }
  bool FireToPage(std::string_view name, std::string_view text) override {
    fired.push_back({std::string(name), std::string(text)});
    return true;
  }
  HResult InvokeCallback(std::u16string_view, IJsonParam*) override { return kFail; }
  HResult InvokeOrKeep(std::u16string_view, IJsonParam*) override { return kOk; }
  bool KeepEnvelope(std::u16string_view, std::string_view) override { return true; }
  HResult InvokeCallbackWithDispatch(std::u16string_view, Dispatch*) override { return kFail; }
  RefPtr<IJsonParam> NewParam() override { return {}; }

  std::vector<Delivery> events;  // By OnEvent.
  std::vector<Delivery> fired;   // By FireToPage.
};

class FakeWindows final : public WindowDirectory {
 public:
  static constexpr ClassId kWindowClass = 41;
  static constexpr WindowHandle kFrame{0x77};

  FakeWindows() {
    run.appId = kWallpaperStoreId;
    run.classId = kWindowClass;
    run.frameWnd = kFrame;
    run.appInfo->userNumber = 10001;
    run.appInfo->clientKey = u"secret-key";
  }

  RunInfo* GetWebAppRunInfo(uint32_t app_id) override {
    return open && app_id == kWallpaperStoreId ? &run : nullptr;
  }
  bool IsExitRequested() const override { return false; }
  void SetEngineIdle(bool) override {}

  RunInfo run;
  bool open = true;
};

class FakeDialogs final : public WallpaperDialogs {
 public:
  std::vector<std::u16string> ChoosePictures(WindowHandle owner) override {
    owners.push_back(owner);
    if (during) during();
    return chosen;
  }
  Answer ShowMessage(WindowHandle owner, Buttons buttons, std::u16string_view title,
                     std::u16string_view text, std::u16string_view icon) override {
    owners.push_back(owner);
    shown.push_back({buttons, std::u16string(title), std::u16string(text), std::u16string(icon)});
    if (during) during();
    if (answers.empty()) return kOk;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  struct Shown {
    Buttons buttons;
    std::u16string title, text, icon;
  };
  std::vector<std::u16string> chosen;
  std::deque<Answer> answers;
  std::vector<Shown> shown;
  std::vector<WindowHandle> owners;
  // Runs inside the modal dialog, as the user or the shell might.
  std::function<void()> during;
};

// The paths of a "SetVelmoBkg" call, and its interval and style.
struct Background {
  std::vector<std::u16string> paths;
  uint32_t interval = 0;
  uint32_t style = 0;
};

inline Background ReadBackground(HostCall call) {
  const auto elements = call.elements.GetElements();
  Background background;
  const auto number = [&](size_t i) {
    uint32_t value = 0;
    std::memcpy(&value, elements.at(i).data(), 4);
    return value;
  };
  const uint32_t count = number(0);
  const auto blob = elements.at(1);
  // A blob starts with its length.
  for (uint32_t i = 0; i < count; ++i) {
    std::u16string slot(260, u'\0');
    std::memcpy(slot.data(), blob.data() + 4 + i * 520, 520);
    background.paths.push_back(slot.c_str());
  }
  background.interval = number(2);
  background.style = number(3);
  return background;
}

class WallpaperPluginTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("VELMO_WALLPAPER_IMAGE_URL", server.GetUrl("").c_str(), 1);
    setenv("VELMO_LOGIN_URL", server.GetUrl("", "login.localhost").c_str(), 1);
    host.SetReply(u"GetCurrentAccount", uint32_t{10001});
    host.SetReply(u"SetVelmoBkg", true);
    host.SetReply(u"GetLoginStatu", uint32_t{1});
    StartHttpLibrary();
    MakePlugin();
  }

  void TearDown() override {
    if (plugin) plugin->Teardown();
  }

  void MakePlugin() {
    if (plugin) plugin->Teardown();
    plugin = std::make_unique<WallpaperStoreModuleImpl>(&velmo, dialogs);
  }

  void Send(std::u16string_view command, std::string_view json = "{}",
            std::u16string_view sequence = u"s1") {
    EXPECT_FALSE(plugin->Invoke(sequence, command, json));
  }

  // The last answer, parsed; null when none came.
  platform::Json LastReply() const {
    return velmo.fired.empty() ? platform::Json() : platform::Json::Parse(velmo.fired.back().text);
  }

  std::vector<Background> Backgrounds() const {
    std::vector<Background> backgrounds;
    for (const HostCall& call : host.GetCalls(u"SetVelmoBkg")) {
      backgrounds.push_back(ReadBackground(call));
    }
    return backgrounds;
  }

  std::u16string HistoryRoot() const { return GetAccountDataFolder(10001) + u"HistoryPics"; }

  TestServer server;
  FakeHost host;
  FakeWindows windows;
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  FakeVelmoModule velmo;
  std::unique_ptr<WallpaperStoreModuleImpl> plugin;
};

}  // namespace velmo::test
