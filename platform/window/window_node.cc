#include "platform/window/window_node.h"

#include <algorithm>
#include <utility>

#include "platform/window/message_queue.h"

namespace velmo::platform {
namespace {

// A period of zero would keep the toolkit from ever painting.
constexpr uint32_t kShortestPeriodMs = 1;

uint32_t last_handle = 0;
int deliveries = 0;

MessageQueue::Match IsTickOf(WindowHandle window, uintptr_t id) {
  return [window, id](const Message& message) {
    return message.window == window && message.id == kMsgTimer && message.wparam == id;
  };
}

gboolean QueueTick(void* data) {
  const auto& tick = *static_cast<const Message*>(data);
  MessageQueue& queue = MessageQueue::Get();
  if (!queue.Contains(IsTickOf(tick.window, tick.wparam))) queue.Push(tick);
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::map<WindowHandle, std::shared_ptr<WindowNode>>& WindowNode::GetTable() {
  // Never destroyed: windows with static storage use it until the very end.
  static auto* const table = new std::map<WindowHandle, std::shared_ptr<WindowNode>>;
  return *table;
}

bool WindowNode::IsDelivering() { return deliveries > 0; }

WindowNode::WindowNode(const WindowOptions& options)
    : handle_(WindowHandle{++last_handle}), kind_(options.kind), parent_(options.parent) {}

std::vector<std::shared_ptr<WindowNode>> WindowNode::GetDependents() const {
  auto nodes = FindAll();
  std::erase_if(nodes, [this](const auto& node) { return node->parent_ != handle_; });
  return nodes;
}

void WindowNode::Attach(Window& receiver) {
  receiver_ = &receiver;
  receiver.handle_ = handle_;
  GetTable().emplace(handle_, shared_from_this());
  MessageQueue::Get().Open(handle_);
}

void WindowNode::Detach() {
  if (receiver_) std::exchange(receiver_, nullptr)->handle_ = WindowHandle::kNone;
}

bool WindowNode::Destroy() {
  if (std::exchange(destroying_, true)) return false;
  DestroyDependents(/*children=*/false);
  Send(kMsgDestroy);
  DestroyDependents(/*children=*/true);

  timers_.clear();
  MessageQueue::Get().Close(handle_);
  GetTable().erase(handle_);
  Window* const receiver = receiver_;
  Detach();
  OnDestroyed();
  MessageQueue::Get().Push({.id = kMsgNull});
  if (receiver) receiver->OnFinalMessage();
  return true;
}

void WindowNode::DestroyDependents(bool children) {
  for (const auto& node : GetDependents()) {
    const bool still_ours = node->parent_ == handle_;
    if (still_ours && (children || node->kind_ != WindowKind::kChild)) node->Destroy();
  }
}

intptr_t WindowNode::Deliver(const Message& message) {
  ++deliveries;
  auto answer = receiver_ ? receiver_->ProcessWindowMessage(message) : std::nullopt;
  if (!answer && alive()) answer = HandleByDefault(message);
  --deliveries;
  return answer.value_or(0);
}

intptr_t WindowNode::Send(MessageId id, uintptr_t wparam, intptr_t lparam) {
  return Deliver({handle_, id, wparam, lparam});
}

intptr_t WindowNode::HandleByDefault(const Message& message) {
  if (message.id == kMsgClose) Destroy();
  if (message.id == kMsgSysCommand && message.wparam == kSysClose) Send(kMsgClose);
  return 0;
}

void WindowNode::SetTimer(uintptr_t id, uint32_t period_ms) {
  KillTimer(id);
  Timer& timer = timers_[id];
  timer.tick = {handle_, kMsgTimer, id};
  timer.source = ScopedSource(g_timeout_source_new(std::max(period_ms, kShortestPeriodMs)),
                              QueueTick, &timer.tick);
}

void WindowNode::KillTimer(uintptr_t id) {
  if (timers_.erase(id)) MessageQueue::Get().Withdraw(IsTickOf(handle_, id));
}

}  // namespace velmo::platform
