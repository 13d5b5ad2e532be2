#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::test {

// A program that the test has started. It is killed with this object, or when the test dies.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& command);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }

  // To its standard input.
  void Write(std::string_view text);
  void CloseInput();

  // What it has written so far.
  std::string GetOutput() const;
  std::string GetErrors() const;

  // Nothing while it runs; 128 and the signal's number when one killed it.
  std::optional<int> GetExitStatus();

  // Runs the message loop meanwhile. Nothing when time runs out.
  std::optional<int> WaitForExit();

 private:
  pid_t pid_ = 0;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::optional<int> exit_status_;
};

// Runs a program, such as xdotool, to its end and gives its output.
std::string RunTool(const std::vector<std::string>& command);

}  // namespace velmo::test
