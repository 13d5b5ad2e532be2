#pragma once

#include <string>
#include <string_view>

#include "platform/automation/member_dispatch.h"
#include "webapp/interfaces/browser.h"

namespace velmo {

class WebCtrl;

// The event sink of one control. It turns the control's events into IVLBrowserEvent calls on one
// receiver: status texts, back and forward, loading texts, navigation errors, finished documents
// and new windows. A member of its WebCtrl.
class WebPageEventHandler final : public platform::MemberDispatch {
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

  // Every event is answered with kOk, handled or not.
  HResult Invoke(DispId id, platform::InvokeKind kind, Arguments arguments,
                 Variant* result) override;

 private:
  bool IsTopBrowser(const Variant& browser) const;
  void OnBeforeNavigate(Arguments arguments);
  void OnDocumentComplete(Arguments arguments);
  void OnNavigateError(Arguments arguments);
  void OnNewWindow(Arguments arguments);
  void OnCommandStateChange(Arguments arguments);

  Dispatch* browser_ = nullptr;  // The control's, which outlives the subscription.
  IVLBrowserEvent* receiver_ = nullptr;
  uint32_t cookie_ = 0;
  WebCtrl* owner_ = nullptr;
  bool expect_frame_complete_ = false;
};

}  // namespace velmo
