/*
 * Builds each report as a piece of JSON and hands it to AppendLine, which adds time and process id
 * and writes the line. The file is opened anew for each line, so nothing stays open between calls.
 */
#include "platform/perflog/perflog_exports.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/files.h"

namespace velmo::perflog {
namespace {

// Held over the size check, the rename and the write, so that threads cannot rotate the log under
// each other.
std::mutex log_mutex;

std::u16string GetLogPath() {
  const std::u16string data = platform::GetAppDataPath();
  if (data.empty()) return {};
  const std::u16string folder = data + u'\\' + kPerfLogFolder;
  if (!platform::CreateFolder(folder)) return {};
  return folder + u'\\' + kPerfLogFileName;
}

// The values of /proc/self/status that describe memory, in kilobytes.
std::string ReadMemoryFields() {
  std::ifstream status("/proc/self/status");
  std::string line;
  std::ostringstream fields;
  for (const char* name : {"VmRSS", "VmHWM", "VmSize", "RssAnon"}) {
    // A name that was not found leaves the stream at its end with the fail bit set, and seekg
    // would then do nothing.
    status.clear();
    status.seekg(0);
    while (std::getline(status, line)) {
      if (line.rfind(std::string(name) + ":", 0) != 0) continue;
      // stoull skips the padding and stops at the unit: "VmRSS:   5120 kB" adds ,"VmRSS":5120.
      fields << ",\"" << name << "\":" << std::stoull(line.substr(line.find(':') + 1));
      break;
    }
  }
  return fields.str();
}

// The fields follow the pid directly, so they must start with a comma.
void AppendLine(const std::string& fields) {
  const std::lock_guard lock(log_mutex);
  const std::u16string path = GetLogPath();
  if (path.empty()) return;
  if (platform::GetFileSize(path).value_or(0) > kMaxLogBytes)
    platform::MoveFile(path, path + u".1");
  std::ofstream log(platform::ToNativePath(path), std::ios::app);
  log << "{\"time\":" << platform::NowMilliseconds() << ",\"pid\":" << getpid() << fields << "}\n";
}

}  // namespace
}  // namespace velmo::perflog

using velmo::perflog::AppendLine;

void InitPerfLog() { AppendLine(",\"event\":\"init\""); }

void LogAppTimestamp(uint32_t app_id, uint32_t stage) {
  AppendLine(",\"event\":\"stage\",\"appId\":" + std::to_string(app_id) +
             ",\"stage\":" + std::to_string(stage));
}

void LogAppMenInfo(uint32_t app_id) {
  AppendLine(",\"event\":\"memory\",\"appId\":" + std::to_string(app_id) +
             velmo::perflog::ReadMemoryFields());
}
