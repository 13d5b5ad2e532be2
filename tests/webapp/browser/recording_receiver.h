#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/window/window.h"
#include "webapp/interfaces/browser.h"

namespace velmo::test {

// Notes the page events of one browser.
class RecordingReceiver final : public IVLBrowserEvent {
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
    return new_window_answer;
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
  HResult new_window_answer = kOk;
  std::vector<uint32_t> errors;
  std::vector<std::u16string> loading_texts;
  std::vector<std::u16string> new_windows;
  std::vector<std::pair<int, int>> states;
};

// A plain top-level window to hold browsers.
class TopWindow final : public platform::Window {
 public:
  static constexpr Rect kPlace{40, 40, 680, 520};

  TopWindow() {
    CreateWindow({.kind = platform::WindowKind::kTopLevel, .rect = kPlace, .visible = true});
  }
  std::optional<intptr_t> ProcessWindowMessage(const Message&) override { return std::nullopt; }
};

}  // namespace velmo::test
