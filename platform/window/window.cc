#include "platform/window/window.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/graphics/picture_loader.h"
#include "platform/window/activation.h"
#include "platform/window/surface.h"
#include "platform/window/window_node.h"

namespace velmo::platform {
namespace {

// kMsgCreate answered with this refuses the window.
constexpr intptr_t kRefuseCreation = -1;

std::shared_ptr<Surface> FindSurface(WindowHandle window) {
  return WindowNode::Find<Surface>(window);
}

std::shared_ptr<Surface> FindToplevel(WindowHandle window) {
  auto surface = FindSurface(GetTopLevelWindow(window));
  return surface && surface->toplevel() ? surface : nullptr;
}

std::shared_ptr<WindowNode> MakeNode(const WindowOptions& options) {
  if (options.kind == WindowKind::kMessageOnly) return std::make_shared<WindowNode>(options);
  return Surface::Make(options);
}

}  // namespace

Window::~Window() {
  if (const auto node = WindowNode::Find(handle_)) {
    node->Detach();
    node->Destroy();
  }
}

WindowHandle Window::CreateWindow(const WindowOptions& options) {
  if (handle_ != WindowHandle::kNone) return WindowHandle::kNone;
  const auto node = MakeNode(options);
  if (!node) return WindowHandle::kNone;
  node->Attach(*this);
  if (node->Send(kMsgCreate) == kRefuseCreation) node->Destroy();
  if (!node->alive()) return WindowHandle::kNone;
  if (const auto surface = std::dynamic_pointer_cast<Surface>(node)) {
    surface->FinishCreating(options.visible);
  }
  return node->alive() ? node->handle() : WindowHandle::kNone;
}

bool IsWindow(WindowHandle window) { return WindowNode::Find(window) != nullptr; }

bool DestroyWindow(WindowHandle window) {
  const auto node = WindowNode::Find(window);
  return node && node->Destroy();
}

WindowHandle GetParent(WindowHandle child) {
  const auto node = WindowNode::Find(child);
  return node ? node->parent() : WindowHandle::kNone;
}

void SetParent(WindowHandle child, WindowHandle parent) {
  const auto surface = FindSurface(child);
  if (!surface || IsChildWindow(child, parent)) return;
  surface->Reparent(FindSurface(parent));
}

WindowHandle GetFirstChild(WindowHandle parent) {
  const auto node = WindowNode::Find(parent);
  if (!node) return WindowHandle::kNone;
  for (const auto& dependent : node->GetDependents()) {
    if (dependent->kind() == WindowKind::kChild) return dependent->handle();
  }
  return WindowHandle::kNone;
}

WindowHandle GetTopLevelWindow(WindowHandle window) {
  auto node = WindowNode::Find(window);
  while (node && node->kind() == WindowKind::kChild) {
    auto parent = WindowNode::Find(node->parent());
    if (!parent) break;
    node = std::move(parent);
  }
  return node ? node->handle() : WindowHandle::kNone;
}

bool IsChildWindow(WindowHandle ancestor, WindowHandle window) {
  auto node = WindowNode::Find(window);
  while (node && node->kind() == WindowKind::kChild) {
    if (node->parent() == ancestor) return true;
    node = WindowNode::Find(node->parent());
  }
  return false;
}

void ShowWindow(WindowHandle window, bool visible) {
  if (const auto surface = FindSurface(window)) surface->Show(visible);
}

bool IsWindowVisible(WindowHandle window) {
  const auto surface = FindSurface(window);
  return surface && surface->IsVisible();
}

void EnableWindow(WindowHandle window, bool enabled) {
  if (const auto surface = FindSurface(window)) surface->Enable(enabled);
}

bool IsWindowEnabled(WindowHandle window) {
  const auto surface = FindSurface(window);
  return surface && surface->enabled();
}

void SetFocus(WindowHandle window) {
  const auto surface = FindSurface(window);
  const auto toplevel = FindToplevel(window);
  if (!surface || !toplevel) return;
  toplevel->set_focus(window);
  surface->Focus();
}

WindowHandle GetFocus() {
  const auto active = FindSurface(GetActiveWindow());
  if (!active) return WindowHandle::kNone;
  const WindowHandle focus = active->focus();
  return IsWindow(focus) ? focus : active->handle();
}

void SetForegroundWindow(WindowHandle window) {
  const auto toplevel = FindToplevel(window);
  if (!toplevel || !toplevel->visible()) return;
  GtkWidget* widget = GTK_WIDGET(toplevel->toplevel());
  GdkWindow* native = gtk_widget_get_window(widget);
  // The window manager lets a window come to the front for input that is no older than the
  // present, and the server's clock is the one that it compares.
  const uint32_t now = native ? gdk_x11_get_server_time(native) : GDK_CURRENT_TIME;
  gtk_window_present_with_time(toplevel->toplevel(), now);
}

WindowHandle GetForegroundWindow() { return GetActiveWindow(); }

void MoveWindow(WindowHandle window, const Rect& rect) {
  if (const auto surface = FindSurface(window)) surface->Move(rect);
}

Rect GetWindowRect(WindowHandle window) {
  const auto surface = FindSurface(window);
  return surface ? surface->GetScreenRect() : Rect{};
}

Rect GetClientRect(WindowHandle window) {
  const auto surface = FindSurface(window);
  return surface ? Rect::At({}, surface->rect().size()) : Rect{};
}

std::optional<Point> ClientToScreen(WindowHandle window, Point point) {
  const auto surface = FindSurface(window);
  if (!surface) return std::nullopt;
  const Rect screen = surface->GetScreenRect();
  return Point{screen.left + point.x, screen.top + point.y};
}

bool IsZoomed(WindowHandle window) {
  const auto surface = FindSurface(window);
  return surface && surface->maximized();
}

bool IsIconic(WindowHandle window) {
  const auto surface = FindSurface(window);
  return surface && surface->minimized();
}

void SetTopmost(WindowHandle window, bool topmost) {
  if (const auto surface = FindToplevel(window)) {
    gtk_window_set_keep_above(surface->toplevel(), topmost);
  }
}

// Until the user turns to the window; the window manager decides how it shows that.
void FlashWindow(WindowHandle window) {
  const auto surface = FindToplevel(window);
  if (surface && !gtk_window_is_active(surface->toplevel())) {
    gtk_window_set_urgency_hint(surface->toplevel(), TRUE);
  }
}

void EnterFullScreen(WindowHandle window, const Margins& hidden) {
  if (const auto surface = FindSurface(window)) surface->EnterFullScreen(hidden);
}

void LeaveFullScreen(WindowHandle window) {
  if (const auto surface = FindSurface(window)) surface->LeaveFullScreen();
}

void SetWindowText(WindowHandle window, std::u16string_view title) {
  if (const auto surface = FindSurface(window)) surface->SetTitle(title);
}

bool SetWindowIcon(WindowHandle window, IconSize size, std::u16string_view path) {
  const auto surface = FindToplevel(window);
  if (!surface) return false;
  GObjectPtr<GdkPixbuf> picture = LoadPictureFile(path);
  if (!picture) return false;
  surface->SetIcon(size == IconSize::kBig, std::move(picture));
  return true;
}

int GetWindowScale(WindowHandle window) {
  const auto surface = FindSurface(window);
  return surface ? std::max(gtk_widget_get_scale_factor(surface->area()), 1) : 1;
}

void SetWindowCutOuts(WindowHandle window, std::span<const Rect> cut_outs) {
  if (const auto surface = FindSurface(window)) {
    surface->SetCutOuts(std::vector<Rect>(cut_outs.begin(), cut_outs.end()));
  }
}

void InvalidateRect(WindowHandle window, const Rect& rect) {
  if (const auto surface = FindSurface(window)) surface->Invalidate(rect);
}

void InvalidateWindow(WindowHandle window) {
  if (const auto surface = FindSurface(window))
    surface->Invalidate(Rect::At({}, surface->rect().size()));
}

}  // namespace velmo::platform
