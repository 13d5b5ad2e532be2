#include "tests/system/process_census.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC ships the sanitizer's library but not this declaration's header.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace velmo::test {
namespace {

// Empty when the file cannot be read, as when its process has just ended.
std::string ReadSmallFile(const std::filesystem::path& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    char buffer[1024];
    for (size_t size; (size = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      text.append(buffer, size);
    }
    std::fclose(file);
  }
  return text;
}

// The engine's memory-pressure monitor opens these once, some seconds after its first web process
// starts, and keeps them for the life of the process.
bool IsEngineMonitorFile(const std::string& target) {
  return target == "/proc/meminfo" || target == "/proc/zoneinfo" ||
         (target.starts_with("/proc/") && target.ends_with("/cgroup")) ||
         target.starts_with("/sys/fs/cgroup/");
}

// The sockets of the connections accepted on the port, by inode.
std::set<std::string> ReadAcceptedSockets(uint16_t port) {
  std::set<std::string> sockets;
  if (port == 0) return sockets;
  char local_port[8];
  std::snprintf(local_port, sizeof local_port, ":%04X", port);
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::istringstream lines(ReadSmallFile(table));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode;
      // A listening socket has no remote end, and is counted.
      if (local.ends_with(local_port) && !remote.ends_with(":0000")) sockets.insert(inode);
    }
  }
  return sockets;
}

struct DescriptorCount {
  size_t all = 0;
  size_t shared_buffers = 0;
  bool engine_monitor = false;
};

DescriptorCount CountDescriptors(uint16_t server_port) {
  const std::set<std::string> accepted = ReadAcceptedSockets(server_port);
  DescriptorCount count;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error);
    const bool accepted_socket = target.starts_with("socket:[") &&
                                 accepted.contains(target.substr(8, target.size() - 9));
    if (IsEngineMonitorFile(target)) count.engine_monitor = true;
    if (IsEngineMonitorFile(target) || accepted_socket) continue;
    ++count.all;
    if (target.starts_with("/memfd:WebKitSharedMemory")) ++count.shared_buffers;
  }
  // The iterator's own descriptor.
  --count.all;
  return count;
}


// The parent of each live process. A process that ends while it is read is left out.
std::multimap<pid_t, pid_t> ReadChildren() {
  std::multimap<pid_t, pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadSmallFile(entry.path() / "stat");
    // The command's name may hold spaces and brackets; the fields after its last bracket do not.
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(stat.substr(end + 1));
    char state = 0;
    pid_t parent = 0;
    if (fields >> state >> parent && state != 'Z') children.emplace(parent, std::stoi(name));
  }
  return children;
}

std::vector<pid_t> FindDescendants() {
  const std::multimap<pid_t, pid_t> children = ReadChildren();
  std::vector<pid_t> descendants;
  std::vector<pid_t> pending = {getpid()};
  while (!pending.empty()) {
    const pid_t parent = pending.back();
    pending.pop_back();
    for (auto [child, end] = children.equal_range(parent); child != end; ++child) {
      pending.push_back(child->second);
      descendants.push_back(child->second);
    }
  }
  return descendants;
}

size_t GetHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps freed blocks in quarantine, so only its own count says what is still live.
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

size_t GetResidentBytes() {
  std::istringstream status(ReadSmallFile("/proc/self/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

}  // namespace

std::string Census::ToString() const {
  return std::to_string(descriptors) + " descriptors (" + std::to_string(shared_buffers) +
         " shared buffers), " + std::to_string(descendants) +
         " processes below, " + std::to_string(web_processes) + " web processes, " + std::to_string(heap_bytes / 1024) + " KB heap, " +
         std::to_string(resident_bytes / 1024) + " KB resident";
}

std::string DescribeDescriptors() {
  std::string text;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    text += entry.path().filename().string() + " -> " +
            std::filesystem::read_symlink(entry.path(), error).string() + '\n';
  }
  return text;
}

std::string ReadCommand(pid_t pid) {
  return ReadSmallFile("/proc/" + std::to_string(pid) + "/cmdline");
}

// Not one of the sandbox's wrappers, whose arguments name the web process too.
size_t CountWebProcesses(const std::vector<pid_t>& processes) {
  return std::ranges::count_if(processes, [](pid_t pid) {
    const std::string command = ReadCommand(pid);
    return std::string_view(command.c_str()).ends_with("/WebKitWebProcess");
  });
}

std::string DescribeDescendants() {
  std::string text;
  for (const pid_t pid : FindDescendants()) {
    std::string command = ReadCommand(pid);
    std::ranges::replace(command, '\0', ' ');
    text += std::to_string(pid) + ": " + command.substr(0, 120) + '\n';
  }
  return text;
}

Census TakeCensus(uint16_t server_port) {
  const std::vector<pid_t> descendants = FindDescendants();
  const DescriptorCount descriptors = CountDescriptors(server_port);
  return {.descriptors = descriptors.all,
          .shared_buffers = descriptors.shared_buffers,
          .engine_monitor = descriptors.engine_monitor,
          .descendants = descendants.size(),
          .web_processes = CountWebProcesses(descendants),
          .heap_bytes = GetHeapBytes(),
          .resident_bytes = GetResidentBytes()};
}

}  // namespace velmo::test
