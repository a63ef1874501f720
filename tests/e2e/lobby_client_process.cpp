#include "tests/e2e/lobby_client_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace skarn::test {

namespace {

namespace fs = std::filesystem;

constexpr char kDriverProgram[] = SKARN_BUILD_DIR "/tests/lobby_e2e_client";

void PrepareFolder(const fs::path& folder, uint16_t port, const fs::path& driver,
                   const std::string& configLines) {
    fs::copy_file(driver.empty() ? fs::path(kDriverProgram) : driver, folder / "Skarn");
    for (const char* data : {"img", "snd", "bgm"}) {
        fs::create_directory_symlink(fs::path(SKARN_BIN_DIR) / data, folder / data);
    }
    std::ofstream(folder / "config.ini") << "[Config]\nSound=0\n"
                                         << configLines << "[Music]\nTitleMusic=\nLobbyMusic=\nBattleMusic=\n"
                                         << "[ServerList]\nServer0=127.0.0.1:" << port << "\n";
}

}  // namespace

LobbyClientProcess::LobbyClientProcess(uint16_t serverPort, const fs::path& screenshots,
                                       const fs::path& driver, const std::string& configLines,
                                       const std::vector<std::string>& arguments) {
    PrepareFolder(folder_.Path(), serverPort, driver, configLines);
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        return;
    }
    const std::string program = (folder_.Path() / "Skarn").string();
    const std::string shots = screenshots.string();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Mesa's software renderer draws on the calling thread: two clients stay light on two cores.
        setenv("LP_NUM_THREADS", "0", 1);
        if (shots.empty()) {
            unsetenv("SKARN_SCREENSHOT_DIR");
        } else {
            setenv("SKARN_SCREENSHOT_DIR", shots.c_str(), 1);
        }
        unsetenv("SKARN_SCREENSHOT_FRAMES");
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    reader_ = std::thread([this] { ReadOutput(); });
}

LobbyClientProcess::~LobbyClientProcess() {
    if (input_ >= 0) {
        close(input_);
    }
    if (pid_ > 0) {
        WaitExit();
    }
    // Still running after its input closed: it is stuck.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) {
        reader_.join();
    }
    if (output_ >= 0) {
        close(output_);
    }
}

void LobbyClientProcess::ReadOutput() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(got));
        size_t end = 0;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(mutex_);
            lines_.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
            changed_.notify_all();
        }
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

std::string LobbyClientProcess::NextLine(std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return !lines_.empty() || ended_; });
    if (lines_.empty()) {
        return {};
    }
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

std::string LobbyClientProcess::Run(const std::string& command, std::chrono::seconds timeout) {
    const std::string line = command + "\n";
    if (input_ < 0 || write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return {};
    }
    // Lines other than answers (the start-up's "ready") are skipped.
    for (;;) {
        std::string answer = NextLine(timeout);
        if (answer.empty() || answer.rfind("ok", 0) == 0 || answer.rfind("fail", 0) == 0) {
            return answer;
        }
    }
}

std::string LobbyClientProcess::Ok(const std::string& command) {
    const std::string answer = Run(command);
    if (answer == "ok") {
        return "";
    }
    if (answer.rfind("ok ", 0) == 0) {
        return answer.substr(3);
    }
    return "FAILED: " + command + " -> " + answer;
}

int LobbyClientProcess::WaitExit(std::chrono::seconds timeout) {
    if (pid_ <= 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(20000);
    }
    return -1;
}

}  // namespace skarn::test
