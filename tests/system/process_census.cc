/*
 * Measures what the running process holds by reading /proc and asking the allocator. TakeCensus
 * gathers the figures in one pass: CountDescriptors walks the open descriptors, after
 * ReadAcceptedSockets has told it which sockets to leave out, and the heap and resident sizes are
 * read last. The two Describe functions list the same descriptors and processes as text, without
 * leaving any out. Nothing is kept between calls, so a caller compares two results itself.
 */
#include "tests/system/process_census.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

#include "tests/support/processes.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC ships the sanitizer's library but not this declaration's header.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace velmo::test {
namespace {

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
  // Port 0, the default of TakeCensus, leaves no socket out.
  if (port == 0) return sockets;
  char local_port[8];
  // The kernel's tables end an address with its port as four upper-case hex digits, so port 8080
  // is looked for as ":1F90".
  std::snprintf(local_port, sizeof local_port, ":%04X", port);
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::istringstream lines(ReadSmallFile(table));
    std::string line;
    // The first line of a table holds the column titles.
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
    // The link of a socket reads like "socket:[12345]": 8 characters stand before the inode and
    // one after it, so 14 - 9 = 5 characters are taken.
    const bool accepted_socket = target.starts_with("socket:[") &&
                                 accepted.contains(target.substr(8, target.size() - 9));
    if (IsEngineMonitorFile(target)) count.engine_monitor = true;
    if (IsEngineMonitorFile(target) || accepted_socket) continue;
    ++count.all;
    // Reached only by descriptors that were counted in all, so this figure is a part of that one.
    if (target.starts_with("/memfd:WebKitSharedMemory")) ++count.shared_buffers;
  }
  // The iterator's own descriptor.
  --count.all;
  return count;
}


size_t GetHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps freed blocks in quarantine, so only its own count says what is still live.
  return __sanitizer_get_current_allocated_bytes();
#else
  // Blocks in use inside the arenas and blocks mapped on their own are separate figures; without
  // the second, large allocations would be missed.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

size_t GetResidentBytes() {
  std::istringstream status(ReadSmallFile("/proc/self/status"));
  for (std::string line; std::getline(status, line);) {
    // The number is in kB after some blanks, which stoul skips, and it stops at the unit: 1234 kB
    // gives 1263616 bytes.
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

// Nothing is filtered here: the monitor's files, the accepted sockets and the walk's own
// descriptor are listed too, so there can be more lines than the census counts.
std::string DescribeDescriptors() {
  std::string text;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    text += entry.path().filename().string() + " -> " +
            std::filesystem::read_symlink(entry.path(), error).string() + '\n';
  }
  return text;
}

std::string DescribeDescendants() {
  std::string text;
  for (const pid_t pid : FindDescendants()) {
    std::string command = ReadCommand(pid);
    // A null byte would cut the text short wherever it is printed as a C string.
    std::ranges::replace(command, '\0', ' ');
    text += std::to_string(pid) + ": " + command.substr(0, 120) + '\n';
  }
  return text;
}

// The figures are read one after another, not at one instant, so a process that starts or ends
// meanwhile may show in one of them and not in another.
Census TakeCensus(uint16_t server_port) {
  const std::vector<pid_t> descendants = FindDescendants();
  const DescriptorCount descriptors = CountDescriptors(server_port);
  return {.descriptors = descriptors.all,
          .shared_buffers = descriptors.shared_buffers,
          .engine_monitor = descriptors.engine_monitor,
          .descendants = descendants.size(),
          .web_processes = FindWebProcesses().size(),
          .heap_bytes = GetHeapBytes(),
          .resident_bytes = GetResidentBytes()};
}

}  // namespace velmo::test
