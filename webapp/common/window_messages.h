#pragma once

// The private window messages. "Window" is the app window, which the frame calls as its observer.
// Parameters that are not named are 0.

#include <cstdint>

namespace velmo {

enum : uint32_t {
  // Controls -> their window, then frame -> window. wparam: control id. lparam: 1 when checked.
  kMsgCommand = 0x401,
  kMsgMenuClosed = 0x402,       // Menu -> itself and its owner. wparam: menu id.
  kMsgTipEnded = 0x413,         // Tip -> its notify window. wparam: tip id. lparam: how it ended.
  kMsgTabPressed = 0x415,       // Tab -> strip. wparam: this number. lparam: tab id.
  kMsgTabSelected = 0x416,      // Strip -> frame. wparam: tab id.
  kMsgTabCloseRequest = 0x4D6,  // Strip -> frame. wparam: tab id.
  kMsgExitAnswer = 0x4E3,       // Box -> frame. wparam: 1 for OK. lparam: 1 to keep asking.
  kMsgRelayout = 0x4E5,         // A control that was hidden or shown -> its window.

  // Frame -> window.
  kMsgRate = 0x407,
  kMsgShare = 0x408,
  kMsgFeedback = 0x40A,
  kMsgRetry = 0x40B,       // wparam: tab id.
  kMsgReportCode = 0x40C,  // payload: the statistics code, a std::u16string_view.
  kMsgReportApp = 0x410,
  kMsgOfflineAction = 0x412,
  kMsgFirstQuery = 0x414,  // wparam: a `bool*` for the answer.
  kMsgFrameDestroyed = 0x464,
  kMsgCloseTab = 0x4D2,  // wparam: tab id. lparam: the tab to select next.
  kMsgGoBack = 0x4DC,    // wparam: tab id, as for the following three.
  kMsgGoForward = 0x4DD,
  kMsgRefresh = 0x4DE,
  kMsgStop = 0x4DF,

  // Window -> frame.
  kMsgOnlineState = 0x40E,  // wparam: 1 online, 0 offline.
  kMsgEnterFullScreen = 0x46B,
  kMsgLeaveFullScreen = 0x46C,
  kMsgAddTab = 0x4D1,        // wparam: tab id. lparam: the browser's window.
  kMsgTabTitle = 0x4EC,      // wparam: tab id. payload: a std::u16string.
  kMsgPageLoaded = 0x4ED,    // wparam: tab id.
  kMsgForwardState = 0x4EF,  // wparam: tab id. lparam: 1 when enabled.
  kMsgBackState = 0x4F0,     // Likewise.

  // Both ways between frame and window.
  kMsgRemoveTab = 0x4D3,    // wparam: tab id. lparam: kFail when there was no such browser.
  kMsgActivateTab = 0x4D5,  // wparam: the previous tab id, or -1. lparam: the new one.

  // The "window" module -> a frame.
  kMsgPaymentState = 0x466,  // To the opener's. wparam: a PaymentState.
  kMsgOpenPayment = 0x46A,   // payload: the URL, a std::u16string.
  kMsgOpenTokenTab = 0x4D4,  // wparam: a client token. Has no effect.
  kMsgScriptClose = 0x590,
  kMsgScriptFullScreen = 0x591,
  kMsgScriptMaximize = 0x592,
  kMsgScriptFlash = 0x593,
  kMsgScriptRestore = 0x594,
  kMsgScriptPageSize = 0x595,  // wparam, lparam: width and height.
  kMsgBringToFront = 0x596,
  kMsgScriptMove = 0x597,    // wparam, lparam: x and y.
  kMsgScriptResize = 0x598,  // wparam, lparam: width and height.
  kMsgScriptTitle = 0x599,   // payload: a std::string in UTF-8.
  kMsgScriptReload = 0x59A,
  kMsgScriptMinimize = 0x59B,
  kMsgRemoveLoading = 0x59C,

  kMsgPageCloseRequest = 0x47B,  // Control host -> its parent, on window.close(). Has no effect.
  kMsgMonitorNote = 0x40A,       // Any thread -> the load monitor. wparam: kind. payload: the note.
};

enum PaymentState : uintptr_t { kPaymentRetry = 0x467, kPaymentChanged = 0x468 };

}  // namespace velmo
