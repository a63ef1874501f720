#pragma once

// One real game client in its own program folder (the driver program, its data files and a
// config.ini naming the test's server), on SDL's offscreen and dummy drivers, driven line by line.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace skarn::test {

class LobbyClientProcess {
public:
    // screenshots: the folder the client writes its screenshots to; empty for none. driver: another
    // driver program than the lobby's. configLines: more [Config] keys, one "Key=value" a line.
    // arguments: the command line after the program name.
    LobbyClientProcess(uint16_t serverPort, const std::filesystem::path& screenshots,
                       const std::filesystem::path& driver = {}, const std::string& configLines = {},
                       const std::vector<std::string>& arguments = {});
    ~LobbyClientProcess();
    LobbyClientProcess(const LobbyClientProcess&) = delete;
    LobbyClientProcess& operator=(const LobbyClientProcess&) = delete;

    // Sends one driver command and returns its answer line ("ok ...", "fail ...", or "" when the
    // client said nothing in time).
    std::string Run(const std::string& command, std::chrono::seconds timeout = std::chrono::seconds(30));
    // The answer after "ok ", or "FAILED: <line>".
    std::string Ok(const std::string& command);

    const std::filesystem::path& Folder() const { return folder_.Path(); }
    // Waits for the program to end; its exit status, or -1.
    int WaitExit(std::chrono::seconds timeout = std::chrono::seconds(10));

private:
    void ReadOutput();
    std::string NextLine(std::chrono::seconds timeout);

    TempDir folder_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> lines_;
    bool ended_ = false;
};

}  // namespace skarn::test
