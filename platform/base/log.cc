#include "platform/base/log.h"

#include <glib.h>

#include <cstdio>

#include "platform/base/glib_ptr.h"

namespace velmo::platform {

void KNLog_DoLogV(const char* file, int line, const char* /*function*/, LogLevel level,
                  const char* tag, const char* format, va_list arguments) {
  const GCharPtr text(g_strdup_vprintf(format, arguments));
  for (char* character = text.get(); *character; ++character) {
    if (g_ascii_iscntrl(*character)) *character = ' ';
  }
  const GCharPtr file_name(g_path_get_basename(file));
  std::fprintf(stderr, "[%d %s:%d] %s: %s\n", static_cast<int>(level), file_name.get(), line, tag,
               text.get());
}

void LogPrint(LogLevel level, LogTag tag, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  KNLog_DoLogV(tag.place.file_name(), static_cast<int>(tag.place.line()), tag.place.function_name(),
               level, tag.text, format, arguments);
  va_end(arguments);
}

}  // namespace velmo::platform
