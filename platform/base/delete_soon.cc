#include "platform/base/delete_soon.h"

#include <deque>

namespace velmo::platform {
namespace {

int nested_loops = 0;
std::deque<std::shared_ptr<void>> pending;

}  // namespace

void DeleteSoon(std::shared_ptr<void> object) {
  if (object) pending.push_back(std::move(object));
}

void RunPendingDeletes() {
  while (nested_loops == 0 && !pending.empty()) {
    // A destructor may add to the queue, so the object leaves it first.
    const std::shared_ptr<void> object = std::move(pending.front());
    pending.pop_front();
  }
}

NestedLoop::NestedLoop() { ++nested_loops; }

NestedLoop::~NestedLoop() { --nested_loops; }

}  // namespace velmo::platform
