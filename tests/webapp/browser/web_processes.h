#pragma once

#include <sys/types.h>

#include <vector>

namespace velmo::test {

// The web processes that this test process started.
std::vector<pid_t> FindWebProcesses();

}  // namespace velmo::test
