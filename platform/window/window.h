#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/base/window_handle.h"
#include "platform/window/message.h"

namespace velmo::platform {

enum class WindowKind {
  kTopLevel,     // Frameless, but managed by the window manager.
  kPopup,        // Placed by us alone, above its owner: menus, tips, the full-screen strip.
  kChild,        // Inside its parent's client area.
  kMessageOnly,  // Never on screen; needs no display.
};

struct WindowOptions {
  WindowKind kind = WindowKind::kTopLevel;
  // The parent of a child; otherwise the owner, which the window stays above and goes with.
  WindowHandle parent = WindowHandle::kNone;
  // On the screen; for a child, in its parent's client area.
  Rect rect;
  const char* class_name = "Velmo";
  bool visible = false;
  // By the user and by the window manager, which maximises and full-screens no window that it may
  // not resize.
  bool resizable = true;
  bool maximizable = true;
  // What is painted has alpha. Without a compositor the window is cut to its opaque half.
  bool layered = false;
};

// The receiver of one window's messages. All client area: the platform draws no frame.
class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Destroys a window that still exists, without any further call to this object.
  virtual ~Window();

  // kNone before CreateWindow and once the window is destroyed.
  WindowHandle handle() const { return handle_; }

  // Gives the answer to a message, or nothing to have it handled by default.
  virtual std::optional<intptr_t> ProcessWindowMessage(const Message& message) = 0;

  // The last call, at the end of DestroyWindow. Messages for this window may still be on the stack,
  // so an owner that lets go of the object here does it with DeleteSoon.
  virtual void OnFinalMessage() {}

 protected:
  Window() = default;

  // kNone when it fails.
  WindowHandle CreateWindow(const WindowOptions& options);

 private:
  friend class WindowNode;

  WindowHandle handle_ = WindowHandle::kNone;
};

// Everything below does nothing, and answers with zeros, for a window that has gone.

bool IsWindow(WindowHandle window);

// Destroys the windows that it owns, then the window with its children, timers and queued messages.
bool DestroyWindow(WindowHandle window);

WindowHandle GetParent(WindowHandle child);
void SetParent(WindowHandle child, WindowHandle parent);
WindowHandle GetFirstChild(WindowHandle parent);
// The window itself, or the ancestor that is no child.
WindowHandle GetTopLevelWindow(WindowHandle window);
// At any depth; a window is no child of itself.
bool IsChildWindow(WindowHandle ancestor, WindowHandle window);

void ShowWindow(WindowHandle window, bool visible);
// It and all its parents.
bool IsWindowVisible(WindowHandle window);

// A disabled window and its children get no input, and the window manager cannot close it.
void EnableWindow(WindowHandle window, bool enabled);
bool IsWindowEnabled(WindowHandle window);

// Each top-level window remembers its own focus; GetFocus gives that of the active one.
void SetFocus(WindowHandle window);
WindowHandle GetFocus();
void SetForegroundWindow(WindowHandle window);
// kNone while another program is in front.
WindowHandle GetForegroundWindow();

// Takes effect, with kMsgMove and kMsgSize, before it returns; the window manager may correct it
// later. Sizes and positions are kept within what the display server can take.
void MoveWindow(WindowHandle window, const Rect& rect);
// On the screen.
Rect GetWindowRect(WindowHandle window);
Rect GetClientRect(WindowHandle window);
std::optional<Point> ClientToScreen(WindowHandle window, Point point);

bool IsZoomed(WindowHandle window);
bool IsIconic(WindowHandle window);
void SetTopmost(WindowHandle window, bool topmost);
void FlashWindow(WindowHandle window);

// Covers the monitor. The client area grows by `hidden` on each side, and those parts lie beyond
// the monitor's edges. Leaving restores the earlier place and state.
void EnterFullScreen(WindowHandle window, const Margins& hidden);
void LeaveFullScreen(WindowHandle window);

void SetWindowText(WindowHandle window, std::u16string_view title);

enum class IconSize { kSmall, kBig };
// False when the file is no icon or picture.
bool SetWindowIcon(WindowHandle window, IconSize size, std::u16string_view path);

// The pixels along the side of one of the window's points: 2 on a screen that doubles everything.
// 1 for a window that has gone.
int GetWindowScale(WindowHandle window);

// Cuts these parts of the client area out of the window's shape, in place of those cut before.
void SetWindowCutOuts(WindowHandle window, std::span<const Rect> cut_outs);

// kMsgPaint follows with the next frame.
void InvalidateRect(WindowHandle window, const Rect& rect);
void InvalidateWindow(WindowHandle window);

}  // namespace velmo::platform
