#include "webapp/common/singlton.h"

#include <algorithm>

#include "platform/base/delete_soon.h"

namespace velmo {

LifetimeRegistry& LifetimeRegistry::Instance() {
  static LifetimeRegistry registry;
  return registry;
}

void LifetimeRegistry::Add(const Entry& entry) {
  entries_.insert(std::ranges::upper_bound(entries_, entry.order, {}, &Entry::order), entry);
}

// Ending one singleton may create another, so both walks go by position.
void LifetimeRegistry::TearDown() {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].uninit) entries_[i].uninit();
  }
  // The destructors of what is waiting are code of this module too.
  platform::RunPendingDeletes();
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].destroy) entries_[i].destroy();
  }
  platform::RunPendingDeletes();
  entries_.clear();
}

}  // namespace velmo
