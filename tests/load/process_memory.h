#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace skarn::test {

// The child of this process that runs the named program, found through /proc; empty when none does.
std::optional<pid_t> ChildProcess(std::string_view program);
// Resident memory of a process in KiB (VmRSS), from /proc; 0 when it cannot be read.
uint64_t ResidentKibibytes(pid_t process);
// User plus system CPU time of a process in microseconds, from /proc; 0 when it cannot be read.
uint64_t CpuMicroseconds(pid_t process);

}  // namespace skarn::test
