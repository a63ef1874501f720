#include "tests/e2e/lobby_client_process.h"

#include <fstream>

namespace skarn::test {

namespace {

namespace fs = std::filesystem;

constexpr char kDriverProgram[] = SKARN_BUILD_DIR "/tests/lobby_e2e_client";

// Copies the driver into the folder beside links to the data files, writes a config.ini naming the
// test's server, and says how to start the client there on SDL's offscreen and dummy drivers.
PipedProcess::Options Prepared(const fs::path& folder, uint16_t port, const fs::path& screenshots,
                               const fs::path& driver, const std::string& configLines,
                               const std::vector<std::string>& arguments) {
    fs::copy_file(driver.empty() ? fs::path(kDriverProgram) : driver, folder / "Skarn");
    for (const char* data : {"img", "snd", "bgm"}) {
        fs::create_directory_symlink(fs::path(SKARN_BIN_DIR) / data, folder / data);
    }
    std::ofstream(folder / "config.ini") << "[Config]\nSound=0\n"
                                         << configLines << "[Music]\nTitleMusic=\nLobbyMusic=\nBattleMusic=\n"
                                         << "[ServerList]\nServer0=127.0.0.1:" << port << "\n";
    PipedProcess::Options start;
    start.program = (folder / "Skarn").string();
    start.arguments = arguments;
    start.environment = {
        {"SDL_VIDEODRIVER", "offscreen"},
        {"SDL_AUDIODRIVER", "dummy"},
        // Mesa's software renderer draws on the calling thread: two clients stay light on two cores.
        {"LP_NUM_THREADS", "0"},
        {"SKARN_SCREENSHOT_DIR", screenshots.empty() ? std::nullopt : std::optional(screenshots.string())},
        {"SKARN_SCREENSHOT_FRAMES", std::nullopt},
    };
    // The driver ends when its input closes.
    start.stopSignal = 0;
    return start;
}

}  // namespace

LobbyClientProcess::LobbyClientProcess(uint16_t serverPort, const fs::path& screenshots,
                                       const fs::path& driver, const std::string& configLines,
                                       const std::vector<std::string>& arguments)
    : process_(Prepared(folder_.Path(), serverPort, screenshots, driver, configLines, arguments)) {}

std::string LobbyClientProcess::Run(const std::string& command, std::chrono::seconds timeout) {
    if (!process_.WriteLine(command)) {
        return {};
    }
    // Lines other than answers (the start-up's "ready") are skipped.
    for (;;) {
        const std::optional<std::string> answer = process_.WaitForLineAt(nextLine_, timeout);
        if (!answer) {
            return {};
        }
        ++nextLine_;
        if (answer->empty() || answer->rfind("ok", 0) == 0 || answer->rfind("fail", 0) == 0) {
            return *answer;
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
    return process_.WaitExit(timeout).value_or(-1);
}

}  // namespace skarn::test
