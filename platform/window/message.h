#pragma once

#include <any>
#include <cstdint>

#include "platform/base/geometry.h"
#include "platform/base/window_handle.h"
#include "platform/graphics/device_context.h"

namespace velmo::platform {

using MessageId = uint32_t;

struct Message {
  WindowHandle window = WindowHandle::kNone;
  MessageId id = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
  // What a message carries beyond two numbers. It is freed with the message, delivered or not.
  std::any payload;
  // Where the pointer was, on the screen, when an input message was made.
  Point cursor;
};

// The platform's messages. Queued ones pass through GetMessage; sent ones go straight to the
// window.
enum : MessageId {
  kMsgNull,         // Queued, to no window: only wakes the loop.
  kMsgCreate,       // Sent from CreateWindow, before the first kMsgSize.
  kMsgDestroy,      // Sent while the window and its children still exist.
  kMsgMove,         // Sent. lparam: the new origin, packed.
  kMsgSize,         // Sent. wparam: a SizeKind. lparam: the client size, packed.
  kMsgActivate,     // Sent. wparam: 1 when the window became the active one, 0 when it ceased to.
  kMsgActivateApp,  // Sent to every top-level window. wparam: 1 when the process came to the front.
  kMsgEnable,       // Sent. wparam: 1 enabled, 0 disabled.
  kMsgPaint,        // Sent. lparam: a `const PaintRequest*`.
  kMsgClose,        // By default destroys the window.
  kMsgGetMinMaxInfo,  // Sent. lparam: a `MinMaxInfo*` to fill in.
  kMsgHitTest,        // Sent. lparam: a screen point, packed. Answered with a HitArea.
  kMsgSysCommand,     // wparam: a SysCommand, which is carried out by default.
  kMsgTimer,          // Queued, one at a time for each timer. wparam: the timer's id.
  kMsgKeyDown,  // Queued, to the window with the focus. wparam: a Key. lparam: a packed KeyStroke.
  kMsgKeyUp,
  kMsgMouseMove,  // Queued, as are the following. lparam: the client point, packed.
  kMsgLButtonDown,
  kMsgLButtonUp,
  kMsgLButtonDblClk,  // In place of the second kMsgLButtonDown.
  kMsgMouseLeave,     // The pointer left the window, or went into one of its children.
  // The same outside HitArea::kClient. wparam: the HitArea. lparam: the screen point, packed.
  kMsgNcMouseMove,
  kMsgNcLButtonDown,  // By default moves or resizes the window through the window manager.
  kMsgNcLButtonUp,
  kMsgNcLButtonDblClk,
  kMsgOtherInput,  // Queued. The remaining buttons and the wheel, which only pages care for.

  kMsgUser = 0x400,  // From here on the numbers belong to the window's class.
};

enum SizeKind : uintptr_t { kSizeRestored, kSizeMinimized, kSizeMaximized };

enum SysCommand : uintptr_t {
  kSysMinimize = 0xF020,
  kSysMaximize = 0xF030,
  kSysClose = 0xF060,  // Sends kMsgClose. The window manager's close request is queued as this.
  kSysRestore = 0xF120,
};

enum Key : uintptr_t { kKeyOther, kKeyEscape, kKeyF5 };

enum KeyModifier : uint32_t { kModShift = 1, kModControl = 2, kModAlt = 4 };

// The key in full, for accelerators: its X keysym and the KeyModifiers held with it.
struct KeyStroke {
  uint32_t symbol = 0;
  uint32_t modifiers = 0;

  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

static_assert(sizeof(intptr_t) == 8, "a key stroke fills a parameter");
constexpr intptr_t PackKeyStroke(KeyStroke stroke) {
  return intptr_t{stroke.symbol} | intptr_t{stroke.modifiers} << 32;
}
constexpr KeyStroke UnpackKeyStroke(intptr_t packed) {
  return {static_cast<uint32_t>(packed), static_cast<uint32_t>(uint64_t(packed) >> 32)};
}

enum HitArea : intptr_t {
  kHitClient,
  kHitCaption,
  kHitLeft,
  kHitRight,
  kHitTop,
  kHitTopLeft,
  kHitTopRight,
  kHitBottom,
  kHitBottomLeft,
  kHitBottomRight,
};

struct PaintRequest {
  DeviceContext dc;  // In client coordinates, clipped to what is invalid.
  Rect rect;         // The bounds of what is invalid.
};

// The window manager holds the user's resizing to this.
struct MinMaxInfo {
  Size min_size;
};

// Two signed 16-bit numbers in one parameter.
constexpr intptr_t PackPoint(int x, int y) {
  return static_cast<uint16_t>(x) | intptr_t{static_cast<uint16_t>(y)} << 16;
}
constexpr Point UnpackPoint(intptr_t packed) {
  return {static_cast<int16_t>(packed), static_cast<int16_t>(packed >> 16)};
}

}  // namespace velmo::platform
