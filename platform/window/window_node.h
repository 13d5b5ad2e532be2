#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/base/glib_ptr.h"
#include "platform/window/window.h"

namespace velmo::platform {

// What a handle stands for: a place in the tree of windows, a receiver and timers. That is all
// there is to a message-only window; a Surface adds the part on the screen. Private to this layer.
//
// Any message may destroy the window that it is sent to, so whoever sends one holds the pointer
// that Find gave, and looks at `alive` before going on.
class WindowNode : public std::enable_shared_from_this<WindowNode> {
 public:
  // Null when the window has gone or is no T.
  template <typename T = WindowNode>
  static std::shared_ptr<T> Find(WindowHandle handle) {
    const auto found = GetTable().find(handle);
    return found == GetTable().end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
  }

  // The windows that are a T, oldest first.
  template <typename T = WindowNode>
  static std::vector<std::shared_ptr<T>> FindAll() {
    std::vector<std::shared_ptr<T>> nodes;
    for (const auto& [handle, node] : GetTable()) {
      if (auto match = std::dynamic_pointer_cast<T>(node)) nodes.push_back(std::move(match));
    }
    return nodes;
  }

  // Whether some window is in the middle of a message.
  static bool IsDelivering();

  explicit WindowNode(const WindowOptions& options);
  virtual ~WindowNode() = default;

  WindowHandle handle() const { return handle_; }
  WindowKind kind() const { return kind_; }
  bool alive() const { return GetTable().contains(handle_); }

  // The parent of a child; otherwise the owner.
  WindowHandle parent() const { return parent_; }

  // Its children and the windows that it owns, oldest first.
  std::vector<std::shared_ptr<WindowNode>> GetDependents() const;

  // Makes the handle valid and ties it to the receiver.
  void Attach(Window& receiver);
  // The receiver hears nothing further.
  void Detach();
  // False when that is already under way.
  bool Destroy();

  intptr_t Deliver(const Message& message);
  intptr_t Send(MessageId id, uintptr_t wparam = 0, intptr_t lparam = 0);

  void SetTimer(uintptr_t id, uint32_t period_ms);
  void KillTimer(uintptr_t id);

 protected:
  void set_parent(WindowHandle parent) { parent_ = parent; }

  virtual intptr_t HandleByDefault(const Message& message);

  // Gives back what the toolkit holds for the window. The handle is no longer valid.
  virtual void OnDestroyed() {}

 private:
  struct Timer {
    Message tick;
    ScopedSource source;
  };

  static std::map<WindowHandle, std::shared_ptr<WindowNode>>& GetTable();

  void DestroyDependents(bool children);

  const WindowHandle handle_;
  const WindowKind kind_;
  WindowHandle parent_;
  Window* receiver_ = nullptr;
  bool destroying_ = false;
  std::map<uintptr_t, Timer> timers_;
};

}  // namespace velmo::platform
