#include "webapp/browser/event_controllor.h"

#include <algorithm>

namespace velmo {

bool EventControllor::RegisterCallback(std::u16string_view event_name, IEventCallback* callback) {
  auto& list = callbacks_.try_emplace(std::u16string(event_name)).first->second;
  if (callback && std::ranges::find(list, callback) == list.end()) list.push_back(callback);
  return true;
}

bool EventControllor::UnregisterCallback(std::u16string_view event_name, IEventCallback* callback) {
  if (!callback) return false;
  const auto found = callbacks_.find(event_name);
  if (found == callbacks_.end()) return true;
  auto& list = found->second;
  const auto position = std::ranges::find(list, callback);
  if (position == list.end()) return false;
  list.erase(position);
  return true;
}

void EventControllor::FireEvent(std::u16string_view event_name) {
  const auto found = callbacks_.find(event_name);
  if (found == callbacks_.end()) return;
  // A copy, since a listener may change the list; one that has gone meanwhile is skipped.
  const std::vector<IEventCallback*> snapshot = found->second;
  for (IEventCallback* callback : snapshot) {
    const auto now = callbacks_.find(event_name);
    if (now == callbacks_.end() || std::ranges::find(now->second, callback) == now->second.end())
      continue;
    callback->OnEvent();
  }
}

}  // namespace velmo
