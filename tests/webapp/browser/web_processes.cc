#include "tests/webapp/browser/web_processes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace velmo::test {
namespace {

// The parent's id: the fourth field of /proc/PID/stat, after the name in parentheses.
pid_t GetParent(const std::filesystem::path& folder) {
  std::ifstream stat(folder / "stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream rest(text.substr(name_end + 2));
  char state;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

}  // namespace

std::vector<pid_t> FindWebProcesses() {
  std::map<pid_t, pid_t> parents;
  std::map<pid_t, std::string> commands;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    parents[pid] = GetParent(entry.path());
    std::ifstream command(entry.path() / "cmdline");
    std::getline(command, commands[pid], '\0');
  }
  // The sandbox puts a process of its own between this one and the web process.
  const auto descends = [&](pid_t pid) {
    for (int depth = 0; depth < 8 && pid > 1; ++depth) {
      pid = parents[pid];
      if (pid == getpid()) return true;
    }
    return false;
  };
  std::vector<pid_t> found;
  for (const auto& [pid, command] : commands) {
    if (command.find("WebKitWebProcess") != std::string::npos && descends(pid))
      found.push_back(pid);
  }
  return found;
}

}  // namespace velmo::test
