/*
 * Turns host calls into JSON lines and appends them to one file, which stays open for the life of
 * the object. Write formats the call through FormatLine and passes the text straight to the
 * descriptor that Open stored.
 */
#include "shell/host/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/base/json.h"

namespace velmo::shell {

Trace::~Trace() {
  if (file_ >= 0) close(file_);
}

bool Trace::Open(const std::string& path, std::string& error) {
  file_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (file_ < 0) error = std::strerror(errno);
  return file_ >= 0;
}

void Trace::Write(HostCall& call) {
  if (file_ < 0) return;
  const std::string line = FormatLine(call) + '\n';
  // The system may take part of a line at a time, so each round goes on from the first byte not
  // yet written. Any failure but an interruption drops the rest of the line.
  for (size_t written = 0; written < line.size();) {
    const ssize_t count = write(file_, line.data() + written, line.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    written += count;
  }
}

std::string Trace::FormatLine(HostCall& call) {
  std::vector<platform::Json> elements;
  for (const auto payload : call.elements.GetElements()) elements.emplace_back(ToHex(payload));
  return platform::Json::Object({{"api", call.api},
                                 {"classId", call.class_id},
                                 {"elements", platform::Json::Array(elements)}})
      .ToCompactString();
}

}  // namespace velmo::shell
