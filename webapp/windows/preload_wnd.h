#pragma once

#include <memory>
#include <optional>

#include "platform/window/window.h"
#include "webapp/interfaces/browser.h"

namespace velmo {

// A hidden window that loads the blank page and then the app store's preload page, and ends the
// shell's message loop when that page has loaded, or after ten seconds at the latest, whichever
// comes first: it ends one loop, once. The window factory keeps it until exit.
class PreloadWnd : public platform::Window, public IVLBrowserEvent {
 public:
  // Null when the window cannot be created.
  static std::unique_ptr<PreloadWnd> Create();

  PreloadWnd() = default;
  ~PreloadWnd() override;

  // Ends the page and the window. Harmless to repeat.
  void Shutdown();

  std::optional<intptr_t> ProcessWindowMessage(const Message& message) override;

  // IVLBrowserEvent. Only a completed document matters.
  HResult OnStatusTextChange(std::u16string_view) override { return kOkFalse; }
  HResult OnNavigateError(HResult, uint32_t) override { return kOkFalse; }
  HResult Reserved2() override { return kOkFalse; }
  HResult OnDocumentComplete() override;
  HResult OnLoadingText(uint32_t, std::u16string_view) override { return kOkFalse; }
  HResult GetAppId(uint32_t*) override { return kOkFalse; }
  HResult OnNewWindow(std::u16string_view, bool) override { return kOkFalse; }
  HResult ExecuteScript(std::u16string_view) override { return kOkFalse; }
  HResult OnScrollDone() override { return kOkFalse; }
  HResult OnCommandStateChange(bool, int, int) override { return kOkFalse; }

 private:
  void OnCreate();
  void EndLoop();

  std::unique_ptr<IVLBrowser> browser_;
  bool preload_page_started_ = false;
  bool loop_ended_ = false;
};

}  // namespace velmo
