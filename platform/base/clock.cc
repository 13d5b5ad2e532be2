#include "platform/base/clock.h"

#include <glib.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "platform/base/files.h"

namespace velmo::platform {

uint32_t GetTickCount() { return static_cast<uint32_t>(g_get_monotonic_time() / 1000); }

int64_t NowMilliseconds() { return g_get_real_time() / 1000; }

int64_t GetProcessCreationTime() {
  // The start is the 20th field behind the program's name, which may itself hold any character.
  constexpr int kStartField = 20;
  const std::string status = ReadFile(u"/proc/self/stat").value_or("");
  size_t position = status.rfind(')');
  for (int field = 0; field < kStartField && position != status.npos; ++field) {
    position = status.find(' ', position + 1);
  }
  timespec uptime;
  if (position == status.npos || clock_gettime(CLOCK_BOOTTIME, &uptime) != 0) return 0;

  const int64_t ticks_after_boot = g_ascii_strtoll(&status[position], nullptr, 10);
  const int64_t boot_time = NowMilliseconds() - uptime.tv_sec * 1000 - uptime.tv_nsec / 1'000'000;
  return boot_time + ticks_after_boot * 1000 / sysconf(_SC_CLK_TCK);
}

}  // namespace velmo::platform
