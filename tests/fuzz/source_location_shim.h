// clang 14 with the standard library of GCC 12 has no std::source_location, which the log's header
// uses; this gives it one from the compiler's builtins. It can go when the fuzzers' clang is 15 or
// later.
#pragma once

#ifdef __cplusplus
#include <version>
#if !defined(__cpp_lib_source_location)
#include <source_location>
namespace std {
struct source_location {
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           unsigned line = __builtin_LINE(),
                                           const char* function = __builtin_FUNCTION()) {
    source_location place;
    place.file_ = file;
    place.line_ = line;
    place.function_ = function;
    return place;
  }
  constexpr const char* file_name() const { return file_; }
  constexpr const char* function_name() const { return function_; }
  constexpr unsigned line() const { return line_; }
  constexpr unsigned column() const { return 0; }

  const char* file_ = "";
  const char* function_ = "";
  unsigned line_ = 0;
};
}  // namespace std
#endif
#endif
