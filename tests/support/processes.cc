/*
 * Reads the process tree from /proc. FindDescendants walks one snapshot of parent and child pairs,
 * and FindWebProcesses filters the result by command line. Processes can end between these steps,
 * so a failed read counts as empty text, not as an error.
 */
#include "tests/support/processes.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string_view>

namespace velmo::test {
namespace {

// The parent of each live process. A process that ends while it is read is left out.
std::multimap<pid_t, pid_t> ReadChildren() {
  std::multimap<pid_t, pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    // Entries such as "meminfo" are not processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadSmallFile(entry.path() / "stat");
    // The command's name may hold spaces and brackets; the fields after its last bracket do not.
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    // For "42 (a) b) S 7" the rest is " S 7", so the state is S and the parent 7.
    std::istringstream fields(stat.substr(end + 1));
    char state = 0;
    pid_t parent = 0;
    // A zombie has ended and only waits to be reaped.
    if (fields >> state >> parent && state != 'Z') children.emplace(parent, std::stoi(name));
  }
  return children;
}

}  // namespace

std::string ReadSmallFile(const std::filesystem::path& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    char buffer[1024];
    // Files under /proc report a size of zero, so the length is known only by reading to the end.
    for (size_t size; (size = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      text.append(buffer, size);
    }
    std::fclose(file);
  }
  return text;
}

std::string ReadCommand(pid_t pid) {
  return ReadSmallFile("/proc/" + std::to_string(pid) + "/cmdline");
}

std::vector<pid_t> FindDescendants(pid_t ancestor) {
  const std::multimap<pid_t, pid_t> children = ReadChildren();
  std::vector<pid_t> descendants;
  std::vector<pid_t> pending = {ancestor};
  while (!pending.empty()) {
    // Each child found joins the pending list, so its own children are looked up later. The
    // ancestor itself is not in the result.
    const pid_t parent = pending.back();
    pending.pop_back();
    for (auto [child, end] = children.equal_range(parent); child != end; ++child) {
      pending.push_back(child->second);
      descendants.push_back(child->second);
    }
  }
  return descendants;
}

std::vector<pid_t> FindWebProcesses() {
  std::vector<pid_t> found = FindDescendants();
  std::erase_if(found, [](pid_t pid) {
    const std::string command = ReadCommand(pid);
    // c_str() ends the view at the first NUL, so only the program's own name is compared, not its
    // arguments.
    return !std::string_view(command.c_str()).ends_with("/WebKitWebProcess");
  });
  return found;
}

}  // namespace velmo::test
