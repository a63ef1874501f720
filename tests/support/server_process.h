#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/piped_process.h"
#include "tests/support/temp_dir.h"

namespace skarn::test {

using namespace std::chrono_literals;

// The real server program, started headless in a fresh temporary folder. Its standard output (the
// log view, UTF-8) is collected line by line; its standard input is the operator's command line.
class ServerProcess {
public:
    struct Options {
        std::vector<std::string> arguments{"--headless", "--open", "--port", "0"};
        // Written to ./setting.ini before the start; none when empty.
        std::optional<std::string> settings;
        // Further files written into the folder before the start: name and contents.
        std::vector<std::pair<std::string, std::string>> files;
        // The folder to run in (kept after the run); empty: a fresh temporary one.
        std::filesystem::path folder;
        // The program; empty: $SKARN_SERVER, else bin/Skarn_Server beside the test program's folder.
        std::string program;
    };

    ServerProcess();
    explicit ServerProcess(Options options);
    // Ends the server with SIGTERM (SIGKILL if it does not end) when it still runs.
    ~ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The port named by the "Listen start  PORT:%d" line; waits for that line.
    uint16_t Port();

    // Waits until a line from index `from` on contains text; its index, or empty on time-out.
    std::optional<size_t> WaitForLine(std::string_view text, std::chrono::milliseconds timeout = 5s,
                                      size_t from = 0);
    // Lines that contain text, among those seen so far.
    size_t CountLines(std::string_view text);
    std::vector<std::string> Lines();
    size_t LineCount();

    // One operator command-line entry (UTF-8).
    void SendConsoleLine(std::string_view utf8);
    void CloseConsoleInput();

    void Signal(int signal);
    // The exit status once the program ended and its output was read (-1 when a signal killed it),
    // or empty on time-out.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout = 5s);

    const std::filesystem::path& Folder() const { return runFolder_; }
    pid_t Pid() const { return process_.Pid(); }
    // The bytes of the run's log file (Shift-JIS).
    std::string LogFileBytes() const;

private:
    TempDir folder_;
    const std::filesystem::path runFolder_;
    PipedProcess process_;
};

}  // namespace skarn::test
