#pragma once

// The performance-log library, which the runtime loads by name from the program folder. Each call
// appends one JSON line to the log below the user's data folder; failures are silent, since a
// report must never disturb an app.

#include <cstdint>

namespace velmo::perflog {

inline constexpr char16_t kPerfLogLibraryName[] = u"libvelmo_perflog.so";

// Where the lines go, relative to the user's data folder.
inline constexpr char16_t kPerfLogFolder[] = u"velmo\\perflog";
inline constexpr char16_t kPerfLogFileName[] = u"perflog.jsonl";

// A log that grows beyond this is renamed with ".1" behind its name, replacing an older one.
inline constexpr uint64_t kMaxLogBytes = 1 << 20;

}  // namespace velmo::perflog

extern "C" {

// Starts a session: writes its first line. Harmless to repeat.
void InitPerfLog();

// An app reached a stage of its launch.
void LogAppTimestamp(uint32_t app_id, uint32_t stage);

// The process's memory use as an app window closes.
void LogAppMenInfo(uint32_t app_id);

}  // extern "C"
