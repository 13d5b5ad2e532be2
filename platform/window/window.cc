#include "platform/window/window.h"

#include "platform/window/window_node.h"

namespace velmo::platform {

Window::~Window() {
  if (const auto node = WindowNode::Find(handle_)) {
    node->Detach();
    node->Destroy();
  }
}

WindowHandle Window::CreateWindow(const WindowOptions& options) {
  if (handle_ != WindowHandle::kNone || options.kind != WindowKind::kMessageOnly) {
    return WindowHandle::kNone;
  }
  const auto node = std::make_shared<WindowNode>(options);
  node->Attach(*this);
  node->Send(kMsgCreate);
  return node->alive() ? node->handle() : WindowHandle::kNone;
}

bool IsWindow(WindowHandle window) { return WindowNode::Find(window) != nullptr; }

bool DestroyWindow(WindowHandle window) {
  const auto node = WindowNode::Find(window);
  return node && node->Destroy();
}

}  // namespace velmo::platform
