#pragma once

#include "webapp/interfaces/browser.h"

namespace velmo {

// The receiver of one browser's page events, which passes each on to the window with the
// browser's id. Without a window every event fails.
class BrowserEventHandler final : public IVLBrowserEvent {
 public:
  BrowserEventHandler(BrowserId id, IVLBrowserEventAgent* agent) : id_(id), agent_(agent) {}

  HResult OnStatusTextChange(std::u16string_view text) override;
  HResult OnNavigateError(HResult error, uint32_t reserved) override;
  HResult Reserved2() override;
  HResult OnDocumentComplete() override;
  HResult OnLoadingText(uint32_t step, std::u16string_view text) override;
  HResult GetAppId(uint32_t* app_id) override;
  HResult OnNewWindow(std::u16string_view url, bool user_initiated) override;
  HResult ExecuteScript(std::u16string_view script) override;
  HResult OnScrollDone() override;
  HResult OnCommandStateChange(bool enabled, int forward, int back) override;

 private:
  BrowserId id_;
  IVLBrowserEventAgent* agent_;  // The window, which outlives its browsers' handlers.
};

}  // namespace velmo
