#include "platform/base/clock.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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

std::optional<std::chrono::milliseconds> GetProcessorTime(int process) {
  if (process <= 0) return std::nullopt;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", process);
  FILE* file = std::fopen(path, "r");
  if (!file) return std::nullopt;
  char line[1024];
  const size_t length = std::fread(line, 1, sizeof line - 1, file);
  std::fclose(file);
  line[length] = '\0';
  // The command's name may hold anything; the fields that follow it are numbers.
  const char* rest = std::strrchr(line, ')');
  unsigned long user = 0;
  unsigned long system = 0;
  if (!rest || std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                           &system) != 2) {
    return std::nullopt;
  }
  static const long ticks = sysconf(_SC_CLK_TCK);
  return std::chrono::milliseconds((user + system) * 1000 / static_cast<unsigned long>(ticks));
}

}  // namespace velmo::platform
