#pragma once

// One real game client in its own program folder (the driver program, its data files and a
// config.ini naming the test's server), on SDL's offscreen and dummy drivers, driven line by line.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/piped_process.h"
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
    // Closes the client's input, which ends it (killed if it is stuck).
    ~LobbyClientProcess() = default;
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
    TempDir folder_;
    PipedProcess process_;
    size_t nextLine_ = 0;  // the first output line not yet read by Run
};

}  // namespace skarn::test
