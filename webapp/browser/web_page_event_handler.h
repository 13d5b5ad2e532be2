#pragma once

#include <string>
#include <string_view>

#include "webapp/interfaces/browser.h"

namespace velmo {

class WebCtrl;

// The loading texts of the window's loading view: a top-level page of the VM host, a frame of the
// login service, any other frame.
inline constexpr std::u16string_view kLoadingFrameText = u"正在初始化框架";
inline constexpr std::u16string_view kLoadingLoginText = u"正在登录授权";
inline constexpr std::u16string_view kLoadingAppText = u"正在加载应用";

// The event sink of one control. It turns the control's events into IVLBrowserEvent calls on one
// receiver: status texts, back and forward, loading texts, navigation errors, finished documents
// and new windows. A member of its WebCtrl, so its reference count frees nothing.
class WebPageEventHandler final : public Dispatch {
 public:
  // Subscribes to the owner's control.
  bool Attach(WebCtrl* owner);
  // No event reaches the receiver afterwards.
  bool Detach();
  HResult SetEventSink(IVLBrowserEvent* receiver);
  // What marks the top-level document's events. Attach takes the control's.
  void SetTopBrowser(Dispatch* browser) { browser_ = browser; }
  // The next frame document that completes is reported as the document's completion.
  void ExpectFrameComplete() { expect_frame_complete_ = true; }
  void NotifyPageReady();

  HResult QueryInterface(platform::InterfaceId id, RefPtr<Dispatch>* out) override;
  uint32_t AddRef() override { return ++count_; }
  uint32_t Release() override { return --count_; }
  HResult GetTypeInfo(platform::TypeInfo&) override { return kNotImplemented; }
  HResult GetIDsOfNames(std::span<const std::u16string_view>, std::span<DispId>) override {
    return kNotImplemented;
  }
  // Every event is answered with kOk, handled or not.
  HResult Invoke(DispId id, platform::InvokeKind kind, Arguments arguments,
                 Variant* result) override;

  // Whether an error status of a navigation is one that the window reports.
  static bool IsUrlMonikerError(uint32_t status);
  static bool IsReportedHttpStatus(uint32_t status);

 private:
  bool IsTopBrowser(const Variant& browser) const;
  void OnBeforeNavigate(Arguments arguments);
  void OnDocumentComplete(Arguments arguments);
  void OnNavigateError(Arguments arguments);
  void OnNewWindow(Arguments arguments);
  void OnCommandStateChange(Arguments arguments);

  uint32_t count_ = 0;
  Dispatch* browser_ = nullptr;  // The control's, which outlives the subscription.
  IVLBrowserEvent* receiver_ = nullptr;
  uint32_t cookie_ = 0;
  WebCtrl* owner_ = nullptr;
  bool expect_frame_complete_ = false;
};

}  // namespace velmo
