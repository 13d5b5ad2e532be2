#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmo::test {

// The whole of a small file, such as those under /proc; empty when it cannot be read, as when its
// process has just ended.
std::string ReadSmallFile(const std::filesystem::path& path);

// The arguments a process was started with, each ended by a NUL; empty once it has ended.
std::string ReadCommand(pid_t pid);

// The live processes below `ancestor` in the process tree, however deep.
std::vector<pid_t> FindDescendants(pid_t ancestor = getpid());

// Of the processes below this one, the engine's web processes themselves, without the sandbox's
// wrappers, whose arguments name the web process too.
std::vector<pid_t> FindWebProcesses();

}  // namespace velmo::test
