#include "platform/page/page_watch.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace velmo::platform {
namespace {

// What one request of the page costs it in waiting beyond the runtime's work on it: the trip
// through the socket, both ways, is some tens of microseconds.
constexpr std::chrono::microseconds kTripAllowance{50};

}  // namespace

std::optional<PageWatch::ThreadTimes> PageWatch::ReadTimes(const char* path) {
  FILE* file = std::fopen(path, "r");
  if (!file) return std::nullopt;
  uint64_t running = 0;
  uint64_t queued = 0;
  const bool read = std::fscanf(file, "%" SCNu64 " %" SCNu64, &running, &queued) == 2;
  std::fclose(file);
  if (!read) return std::nullopt;
  return ThreadTimes{std::chrono::nanoseconds(running), std::chrono::nanoseconds(queued)};
}

bool PageWatch::Expired(Duration waited, Duration served, uint64_t frames) {
  const auto now = std::chrono::steady_clock::now();
  char path[64];
  // The process's own entry is its main thread, where its scripts run.
  std::snprintf(path, sizeof path, "/proc/%d/schedstat", process_);
  const std::optional<ThreadTimes> times =
      process_ > 0 ? ReadTimes(path) : std::optional<ThreadTimes>();
  const std::optional<ThreadTimes> own = ReadTimes("/proc/thread-self/schedstat");
  // Without the threads' times, all there is to go by is the wall.
  if (!times || !own) return waited >= std::min<Duration>(kDeadline, budget_);
  if (last_ && last_own_) {
    const Duration ran = times->running - last_->running;
    // While the runtime waited for a processor to answer the page, the page waited on it.
    const Duration excused = served + frames * kTripAllowance + (own->queued - last_own_->queued);
    const Duration idle = (now - last_look_) - ran - (times->queued - last_->queued) - excused;
    ran_ += ran;
    if (idle > Duration::zero()) slept_ += idle;
  }
  last_ = times;
  last_own_ = own;
  last_look_ = now;
  return ran_ >= kDeadline || slept_ >= kLongestSleep || spent() >= budget_ ||
         waited >= kLongestWait;
}

}  // namespace velmo::platform
