#include "platform/base/timers.h"

#include <glib.h>

#include <list>

#include "platform/base/glib_ptr.h"

namespace velmo::platform {
namespace {

struct Timer {
  TimerCallback callback;
  void* context;
  uintptr_t value;
  bool repeats;
  ScopedSource source;
};

std::list<Timer> timers;

gboolean Fire(void* data) {
  const Timer& timer = *static_cast<Timer*>(data);
  const auto [callback, context, value] = std::tuple(timer.callback, timer.context, timer.value);
  if (!timer.repeats) EraseTimerCallback(callback, value);
  callback(value, context);
  return G_SOURCE_CONTINUE;
}

void Start(uint32_t period_ms, Timer settings) {
  EraseTimerCallback(settings.callback, settings.value);
  Timer& timer = timers.emplace_back(std::move(settings));
  timer.source = ScopedSource(g_timeout_source_new(period_ms), Fire, &timer);
}

}  // namespace

void SetTimeout(uint32_t delay_ms, TimerCallback callback, void* context, uintptr_t value) {
  Start(delay_ms, {callback, context, value, /*repeats=*/false});
}

void SetInterval(uint32_t interval_ms, TimerCallback callback, void* context, uintptr_t value) {
  Start(interval_ms, {callback, context, value, /*repeats=*/true});
}

void EraseTimerCallback(TimerCallback callback, uintptr_t value) {
  timers.remove_if(
      [&](const Timer& timer) { return timer.callback == callback && timer.value == value; });
}

}  // namespace velmo::platform
