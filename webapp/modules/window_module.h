#pragma once

#include <string>

#include "platform/base/json.h"
#include "sdk/inc/run_info.h"
#include "webapp/interfaces/browser_service.h"
#include "webapp/interfaces/velmo_module.h"

namespace velmo {

// The "window" module: a page's commands to its own window, posted to the frame, and the window's
// events, which reach the page as client events.
class IWindowModule {
 public:
  static constexpr std::u16string_view kName = u"window";

  // Each posts one message to the frame and gives 0.
  virtual int32_t Close() = 0;
  virtual int32_t FullScreen() = 0;
  virtual int32_t FlashWindow() = 0;
  virtual int32_t Minimize() = 0;
  virtual int32_t Maximize() = 0;
  virtual int32_t Restore() = 0;
  virtual int32_t SetPageSize(int32_t width, int32_t height) = 0;
  virtual int32_t SetCurrent() = 0;
  virtual int32_t SetWinPos(int32_t x, int32_t y) = 0;
  virtual int32_t SetTitle(OptionalText title) = 0;
  // Hands the object to the function that the page set under the name.
  virtual int32_t PostPageMessage(std::u16string_view event_name, Dispatch* object) = 0;
  virtual int32_t Reload() = 0;
  // 1 when a tab could not be opened.
  virtual int32_t Open(OptionalText url, OptionalText type, OptionalText parameter, int32_t width,
                       int32_t height) = 0;
  virtual int32_t SetWinSize(int32_t width, int32_t height) = 0;
  virtual int32_t RemoveLoading() = 0;
  virtual int32_t NotifyParent(OptionalText type, OptionalText result) = 0;
  // Size, activation, closing, full screen and payment, as the frame passes them on.
  virtual intptr_t OnWindowMessage(const Message& message, bool& handled) = 0;
  virtual int32_t StartDrag() { return 0; }

 protected:
  ~IWindowModule() = default;
};

class WindowModuleImpl final : public IWindowModule, public BizModuleBase {
 public:
  int32_t Close() override;
  int32_t FullScreen() override;
  int32_t FlashWindow() override;
  int32_t Minimize() override;
  int32_t Maximize() override;
  int32_t Restore() override;
  int32_t SetPageSize(int32_t width, int32_t height) override;
  int32_t SetCurrent() override;
  int32_t SetWinPos(int32_t x, int32_t y) override;
  int32_t SetTitle(OptionalText title) override;
  int32_t PostPageMessage(std::u16string_view event_name, Dispatch* object) override;
  int32_t Reload() override;
  int32_t Open(OptionalText url, OptionalText type, OptionalText parameter, int32_t width,
               int32_t height) override;
  int32_t SetWinSize(int32_t width, int32_t height) override;
  int32_t RemoveLoading() override;
  int32_t NotifyParent(OptionalText type, OptionalText result) override;
  intptr_t OnWindowMessage(const Message& message, bool& handled) override;

  bool Init() override;

  // The URL of the last payment page that was accepted.
  const std::u16string& payment_url() const { return payment_url_; }

 private:
  bool FetchModules();
  int32_t PostToFrame(MessageId id, uintptr_t wparam = 0, intptr_t lparam = 0);
  void OpenPayWindow(std::u16string_view url);
  void OpenAuthorizeWindow(OptionalText url, OptionalText parameter);
  void OnWindowClose();
  // A client event, with data when it is given.
  void FireEvent(const char* name, const platform::Json& data = {});
  void OnSize(const Message& message);
  void OnSysCommand(uintptr_t command);
  void OnPaymentState(uintptr_t state);
  void TellOpener(uintptr_t state);

  IVelmoModule* velmo_ = nullptr;
  RunInfo* run_info_ = nullptr;
  std::u16string payment_url_;
  bool opener_told_ = false;
};

// The page of the login service that authorizes an app for the user.
std::u16string BuildAuthorizeUrl(const AppInfoRecord& app_info);

}  // namespace velmo
