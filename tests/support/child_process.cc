/*
 * Starts a program with fork and exec and lets a test talk to it. A socket carries its standard
 * input, and two in-memory files collect what it writes, so the child never waits for a reader and
 * the test can read all output so far at any time. The exit status is polled for and then kept,
 * since a process can be reaped only once.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <utility>

#include "tests/support/wait.h"

namespace velmo::test {
namespace {

constexpr int kStatusNotStarted = 127;
constexpr int kStatusKilled = 128;

int CreateLog() {
  const int file = memfd_create("log", MFD_CLOEXEC);
  // The child shares this file's offset, which ReadLog moves with lseek. Appending puts each write
  // at the end wherever the offset stands.
  fcntl(file, F_SETFL, O_APPEND);
  return file;
}

std::string ReadLog(int file) {
  std::string text(lseek(file, 0, SEEK_END), '\0');
  // A failed read gives -1, which becomes an empty text.
  text.resize(std::max<ssize_t>(pread(file, text.data(), text.size(), 0), 0));
  return text;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command)
    : output_(CreateLog()), errors_(CreateLog()) {
  std::vector<char*> arguments;
  for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);

  // Writing to a socket whose reader has gone can fail without a signal.
  int input[2];
  // Close-on-exec drops the child's copy of the writing end; if it stayed open, the child would
  // never see its input end. The copies made by dup2 don't inherit the flag.
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input);
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(input[0], STDIN_FILENO);
    dup2(output_, STDOUT_FILENO);
    dup2(errors_, STDERR_FILENO);
    execvp(arguments[0], arguments.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied from
    // the test process.
    _exit(kStatusNotStarted);
  }
  close(input[0]);
  input_ = input[1];
}

ChildProcess::~ChildProcess() {
  // A failed fork leaves -1 here, and kill would take that as every process it may signal.
  if (pid_ > 0 && !GetExitStatus()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseInput();
  close(output_);
  close(errors_);
}

void ChildProcess::Write(std::string_view text) {
  send(input_, text.data(), text.size(), MSG_NOSIGNAL);
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(std::exchange(input_, -1));
}

std::string ChildProcess::GetOutput() const { return ReadLog(output_); }

std::string ChildProcess::GetErrors() const { return ReadLog(errors_); }

std::optional<int> ChildProcess::GetExitStatus() {
  if (int status = 0; !exit_status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
    // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : kStatusKilled + WTERMSIG(status);
  }
  return exit_status_;
}

std::optional<int> ChildProcess::WaitForExit() {
  return WaitUntil([&] { return GetExitStatus().has_value(); }) ? exit_status_ : std::nullopt;
}

std::string RunTool(const std::vector<std::string>& command) {
  ChildProcess tool(command);
  EXPECT_TRUE(tool.WaitForExit()) << command.front() << " did not end";
  return tool.GetOutput();
}

}  // namespace velmo::test
