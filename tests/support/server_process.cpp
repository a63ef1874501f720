#include "tests/support/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace skarn::test {

namespace {

std::string DefaultProgram() {
    if (const char* program = std::getenv("SKARN_SERVER")) {
        return program;
    }
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" /
            "Skarn_Server")
        .string();
}

}  // namespace

ServerProcess::ServerProcess() : ServerProcess(Options{}) {}

ServerProcess::ServerProcess(Options options)
    : runFolder_(options.folder.empty() ? folder_.Path() : options.folder) {
    if (options.settings) {
        std::ofstream(runFolder_ / "setting.ini", std::ios::binary) << *options.settings;
    }
    for (const auto& [name, contents] : options.files) {
        std::ofstream(runFolder_ / name, std::ios::binary) << contents;
    }
    int inputPipe[2];
    int outputPipe[2];
    if (pipe2(inputPipe, O_CLOEXEC) != 0 || pipe2(outputPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make pipes");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, runFolder_.c_str());
    const std::string program = options.program.empty() ? DefaultProgram() : options.program;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& argument : options.arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(inputPipe[0]);
    close(outputPipe[1]);
    input_ = inputPipe[1];
    output_ = outputPipe[0];
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    reader_ = std::thread([this] { ReadOutput(); });
}

ServerProcess::~ServerProcess() {
    if (!WaitExit(0ms)) {
        Signal(SIGTERM);
        if (!WaitExit(10s)) {
            Signal(SIGKILL);
            WaitExit(10s);
        }
    }
    CloseConsoleInput();
    reader_.join();
    close(output_);
}

void ServerProcess::ReadOutput() {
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

uint16_t ServerProcess::Port() {
    constexpr std::string_view kListenLine = "Listen start  PORT:";
    const auto index = WaitForLine(kListenLine, 10s);
    if (!index) {
        throw std::runtime_error("the server did not start listening");
    }
    const std::string line = Lines()[*index];
    return static_cast<uint16_t>(std::stoi(line.substr(line.find(kListenLine) + kListenLine.size())));
}

std::optional<size_t> ServerProcess::WaitForLine(std::string_view text, std::chrono::milliseconds timeout,
                                                 size_t from) {
    std::unique_lock lock(mutex_);
    std::optional<size_t> found;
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

size_t ServerProcess::CountLines(std::string_view text) {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const std::string& line : lines_) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

std::vector<std::string> ServerProcess::Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

size_t ServerProcess::LineCount() {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

void ServerProcess::SendConsoleLine(std::string_view utf8) {
    std::string line(utf8);
    line += '\n';
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        throw std::runtime_error("cannot write to the server's input");
    }
}

void ServerProcess::CloseConsoleInput() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

void ServerProcess::Signal(int signal) {
    if (!exitStatus_) {
        kill(pid_, signal);
    }
}

std::optional<int> ServerProcess::WaitExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exitStatus_) {
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            // Everything the program wrote is read before its end is reported.
            std::unique_lock lock(mutex_);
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

std::string ServerProcess::LogFileBytes() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runFolder_ / "Log", error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    return {};
}

}  // namespace skarn::test
