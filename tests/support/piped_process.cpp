/*
 * Starts a program with pipes on its standard input and output and lets a test drive it line by
 * line. The constructor spawns the child and then starts a reader thread, which splits the output
 * into lines_ under mutex_ and wakes waiters through changed_. Waiting calls return when a line
 * matches, the output ends or the time runs out. WaitExit polls for the end of the process and
 * stores it in exitStatus_, which Signal and the destructor also consult.
 */
#include "tests/support/piped_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace skarn::test {

using namespace std::chrono_literals;

namespace {

// The caller's environment with the options' changes.
std::vector<std::string> ChildEnvironment(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        const std::string_view name = variable.substr(0, variable.find('='));
        bool changed = false;
        for (const auto& change : changes) {
            changed = changed || change.first == name;
        }
        // A changed variable is dropped here whether it is to be set or removed; the loop below
        // adds back the ones with a value, so the caller's old value never stands beside the new
        // one.
        if (!changed) {
            variables.emplace_back(variable);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            variables.push_back(name + "=" + *value);
        }
    }
    return variables;
}

// The pointers refer into the strings, so the vector must stay alive and unchanged until the spawn
// is done. The closing null ends the list, as posix_spawn requires.
std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

PipedProcess::PipedProcess(Options options) : stopSignal_(options.stopSignal) {
    int inputPipe[2];
    int outputPipe[2];
    // Without close-on-exec the child would inherit the write end of its own input and never see
    // that input end. The dup2 copies below do not carry the flag, so descriptors 0 and 1 stay
    // open in it.
    if (pipe2(inputPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make pipes");
    }
    if (pipe2(outputPipe, O_CLOEXEC) != 0) {
        close(inputPipe[0]);
        close(inputPipe[1]);
        throw std::runtime_error("cannot make pipes");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
    if (!options.folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    }
    std::vector<std::string> arguments{options.program};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> environment = ChildEnvironment(options.environment);
    const std::vector<char*> argv = NullTerminated(arguments);
    const std::vector<char*> envp = NullTerminated(environment);
    const int spawned =
        posix_spawn(&pid_, options.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here: while this process held the output's write end, the
    // reader would never see the end of the output.
    close(inputPipe[0]);
    close(outputPipe[1]);
    input_ = inputPipe[1];
    output_ = outputPipe[0];
    // posix_spawn returns the error number itself. The destructor does not run after a throwing
    // constructor, so the remaining ends are closed by hand.
    if (spawned != 0) {
        close(input_);
        close(output_);
        throw std::runtime_error("cannot start " + options.program + ": " + std::strerror(spawned));
    }
    reader_ = std::thread([this] { ReadOutput(); });
}

PipedProcess::~PipedProcess() {
    CloseInput();
    // With a stop signal, the zero wait only checks whether the program has already ended; without
    // one it gets 10 seconds to end by itself.
    if (!WaitExit(stopSignal_ != 0 ? 0ms : 10s)) {
        if (stopSignal_ != 0) {
            Signal(stopSignal_);
        }
        if (stopSignal_ == 0 || !WaitExit(10s)) {
            Signal(SIGKILL);
            WaitExit(10s);
        }
    }
    // The reader leaves its loop only at the end of the output or on a read error, so the child is
    // ended first, and output_ is closed once nobody reads it.
    reader_.join();
    close(output_);
}

void PipedProcess::ReadOutput() {
    std::string pending;
    char buffer[4096];
    while (true) {
        const ssize_t received = read(output_, buffer, sizeof(buffer));
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(received));
        std::lock_guard lock(mutex_);
        // A block may end in the middle of a line: "ab\ncd" stores "ab" and keeps "cd" in pending
        // for the next read.
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            lines_.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    if (!pending.empty()) {
        lines_.push_back(pending);
    }
    outputEnded_ = true;
    changed_.notify_all();
}

bool PipedProcess::WriteLine(std::string_view text) {
    const std::string line = std::string(text) + "\n";
    return input_ >= 0 && write(input_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

void PipedProcess::CloseInput() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

void PipedProcess::Signal(int signal) {
    // Once waitpid has collected the child, its process id may belong to another program, so
    // nothing is sent after that.
    if (!exitStatus_) {
        kill(pid_, signal);
    }
}

std::optional<int> PipedProcess::WaitExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exitStatus_) {
        int status = 0;
        // The child is polled before the deadline is checked, so a zero timeout still looks once.
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            // Everything the program wrote is read before its end is reported.
            std::unique_lock lock(mutex_);
            // This wait may run up to 5 seconds past the deadline.
            changed_.wait_until(lock, deadline + 5s, [this] { return outputEnded_; });
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    return exitStatus_;
}

std::optional<std::string> PipedProcess::WaitForLineAt(size_t index, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return index < lines_.size() || outputEnded_; });
    if (index < lines_.size()) {
        return lines_[index];
    }
    return std::nullopt;
}

std::optional<size_t> PipedProcess::WaitForLine(std::string_view text, std::chrono::milliseconds timeout,
                                                size_t from) {
    std::unique_lock lock(mutex_);
    std::optional<size_t> found;
    // The condition is tested before any waiting, so a line that is already there is found at
    // once; the lowest matching index wins.
    changed_.wait_for(lock, timeout, [&] {
        for (size_t i = from; i < lines_.size(); ++i) {
            if (lines_[i].find(text) != std::string::npos) {
                found = i;
                return true;
            }
        }
        return outputEnded_;
    });
    return found;
}

std::vector<std::string> PipedProcess::Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

size_t PipedProcess::LineCount() {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

}  // namespace skarn::test
