#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmo::shell {

// Reads standard input in the main context, whichever loop is running it, and hands over each
// line. Its end, or an error, only stops the reading.
class StandardInput {
 public:
  explicit StandardInput(std::function<void(std::string_view line)> on_line);
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;
  ~StandardInput();

 private:
  // False once there is nothing more to read.
  bool Read();

  std::function<void(std::string_view)> on_line_;
  std::string pending_;
  bool skipping_ = false;  // The rest of a line that was too long.
  unsigned source_ = 0;
};

}  // namespace velmo::shell
