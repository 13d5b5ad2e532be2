#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace velmo::platform {

// Decides when the runtime stops waiting on a page for the answer to one of its calls. The page's
// main thread is looked at now and then: the wait ends once the page has run for the deadline,
// once it has slept as long on something other than the runtime (a getter waiting for a slow
// server), or at the longest wait, however busy the machine. Time in which the thread was ready
// but got no processor is the machine's, not the page's, so a loaded machine does not end a wait
// early. Private to the page layer.
class PageWatch {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // What the page may spend, in each kind, on one call of the runtime.
  static constexpr std::chrono::milliseconds kDeadline{500};
  static constexpr std::chrono::milliseconds kLongestSleep{500};
  // Whatever the page's threads do; reached only by a page that the machine starves.
  static constexpr std::chrono::milliseconds kLongestWait{5000};

  // `budget` bounds what the page may spend in all, when it is less than the deadlines.
  PageWatch(int process, Duration budget) : process_(process), budget_(budget) {}

  // Looks at the page after `waited` of the call (the runtime's own work on the page's requests
  // left out). Since the last look, the runtime spent `served` on the page's requests, of which
  // it took `frames`: the page waited on the runtime meanwhile, which is not its sleep.
  bool Expired(Duration waited, Duration served, uint64_t frames);
  // What the page has spent on the call so far, running or asleep.
  Duration spent() const { return ran_ + slept_; }

 private:
  struct ThreadTimes {
    Duration running;
    Duration queued;  // Ready to run, but the processor was busy with others.
  };
  static std::optional<ThreadTimes> ReadTimes(const char* path);

  const int process_;
  const Duration budget_;
  std::optional<ThreadTimes> last_;
  std::optional<ThreadTimes> last_own_;  // The runtime's thread, whose own waits are excused.
  std::chrono::steady_clock::time_point last_look_;
  Duration ran_{};
  Duration slept_{};
};

}  // namespace velmo::platform
