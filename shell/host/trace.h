#pragma once

#include <string>

#include "shell/link/basic_host_link.h"

namespace velmo::shell {

// Appends one JSON line for each call packet that the runtime sends, as it is sent:
// {"api":"UninstallApp","classId":1,"elements":["07000000"]}, the payloads in written order as
// lower-case hex. Nothing is buffered, so a reader finds each line complete as soon as it is sent.
class Trace {
 public:
  Trace() = default;
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  ~Trace();

  // False, with the reason, when the file cannot be opened for appending.
  bool Open(const std::string& path, std::string& error);

  // Does nothing while no file is open.
  void Write(HostCall& call);

  static std::string FormatLine(HostCall& call);

 private:
  int file_ = -1;
};

}  // namespace velmo::shell
