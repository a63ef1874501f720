/*
 * Reads a process's command name, parent, resident memory and CPU time from the text files under
 * /proc. The child search and the CPU reading share one parser of the stat line, while the memory
 * figure comes from the status file. Nothing is cached: the files are opened again on every call,
 * and a process that has ended by then gives an empty result or 0.
 */
#include "tests/load/process_memory.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace skarn::test {
namespace {

// The fields of /proc/PID/stat after the command name, which may itself hold blanks.
std::optional<std::string> StatFields(pid_t process, std::string& command) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return std::nullopt;
    }
    // The name stands in parentheses and may contain a closing one itself, so its end is searched
    // from the right: "7 (a) b) S 1" gives the command "a) b".
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    command = line.substr(open + 1, close - open - 1);
    return line.substr(close + 2);
}

}  // namespace

std::optional<pid_t> ChildProcess(std::string_view program) {
    const pid_t self = getpid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // /proc also holds entries such as meminfo; std::stol would throw on those.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string command;
        const auto fields = StatFields(static_cast<pid_t>(std::stol(name)), command);
        if (!fields || command != program) {
            continue;
        }
        std::istringstream values(*fields);
        char state = 0;
        pid_t parent = 0;
        values >> state >> parent;
        // A program of the same name may run elsewhere, so the parent must match too. Of several
        // such children, the first in directory order is returned.
        if (parent == self) {
            return static_cast<pid_t>(std::stol(name));
        }
    }
    return std::nullopt;
}

uint64_t ResidentKibibytes(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            uint64_t kibibytes = 0;
            status >> kibibytes;
            return kibibytes;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

uint64_t CpuMicroseconds(pid_t process) {
    std::string command;
    const auto fields = StatFields(process, command);
    if (!fields) {
        return 0;
    }
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the command.
    std::istringstream values(*fields);
    std::string skipped;
    // The text starts at field 3, the state, so eleven words are passed over.
    for (int field = 3; field < 14; ++field) {
        values >> skipped;
    }
    uint64_t user = 0;
    uint64_t system = 0;
    values >> user >> system;
    // Multiplying first keeps fractions of a second: at 100 ticks per second, 7 ticks give 70000,
    // where dividing first would give 0.
    return (user + system) * 1000000 / static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
}

}  // namespace skarn::test
