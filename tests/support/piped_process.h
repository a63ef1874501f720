#pragma once

// A program started on pipes: lines written to its standard input, its standard output collected line
// by line on a reader thread. The server and client process harnesses are built on it.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace skarn::test {

class PipedProcess {
public:
    struct Options {
        std::string program;
        std::vector<std::string> arguments;
        // The folder it runs in; empty: the caller's.
        std::filesystem::path folder;
        // Variables set (with a value) or removed (without one); the rest of the caller's environment is
        // kept.
        std::vector<std::pair<std::string, std::optional<std::string>>> environment;
        // Sent when the object ends and the program still runs with its input closed; SIGKILL follows
        // if that does not end it. 0: wait for the program to end by itself first.
        int stopSignal = SIGTERM;
    };

    // Throws std::runtime_error when the program cannot be started.
    explicit PipedProcess(Options options);
    ~PipedProcess();
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    // Writes text and a line end; false once the input is closed or the program stopped reading.
    bool WriteLine(std::string_view text);
    void CloseInput();
    void Signal(int signal);
    // The exit status once the program ended and its output was read (-1 when a signal killed it),
    // or empty on time-out.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);

    // Waits for the output line of that index; empty when the output ends before it or on time-out.
    std::optional<std::string> WaitForLineAt(size_t index, std::chrono::milliseconds timeout);
    // Waits until a line from index `from` on contains text; its index, or empty.
    std::optional<size_t> WaitForLine(std::string_view text, std::chrono::milliseconds timeout, size_t from);
    std::vector<std::string> Lines();
    size_t LineCount();
    pid_t Pid() const { return pid_; }

private:
    void ReadOutput();

    const int stopSignal_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool outputEnded_ = false;
    std::optional<int> exitStatus_;
};

}  // namespace skarn::test
