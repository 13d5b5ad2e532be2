#pragma once

#include <cstdarg>
#include <source_location>

namespace velmo::platform {

enum class LogLevel { kPerformance = 1, kInfo = 2, kWarning = 3 };

// Writes one line to standard error. Control characters in the text cannot start another.
void KNLog_DoLogV(const char* file, int line, const char* function, LogLevel level, const char* tag,
                  const char* format, va_list arguments);

// A tag, and the place in the source where it was written.
struct LogTag {
  LogTag(const char* tag, std::source_location place = std::source_location::current())
      : text(tag), place(place) {}

  const char* text;
  std::source_location place;
};

[[gnu::format(printf, 3, 4)]] void LogPrint(LogLevel level, LogTag tag, const char* format, ...);

}  // namespace velmo::platform
