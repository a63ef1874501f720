/*
 * Runs the server program in a folder of its own and gives tests its output lines, console input,
 * signals and exit status, mostly by passing calls on to a PipedProcess. Construction chooses the
 * folder, writes the settings and other files there and only then starts the program. Port waits
 * for the line that names the listening port, so a test calls it before connecting clients.
 */
#include "tests/support/server_process.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace skarn::test {

namespace {

// The environment variable wins. Otherwise a test program at /build/tests/unit leads to
// /build/bin/Skarn_Server.
std::string DefaultProgram() {
    if (const char* program = std::getenv("SKARN_SERVER")) {
        return program;
    }
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" /
            "Skarn_Server")
        .string();
}

// Writes the run's files into its folder and says how to start the server there.
PipedProcess::Options Prepared(const std::filesystem::path& folder, ServerProcess::Options options) {
    // An empty string still writes an empty file; only a missing value writes none. Each stream
    // closes at the end of its statement, so the files are complete before the program starts.
    if (options.settings) {
        std::ofstream(folder / "setting.ini", std::ios::binary) << *options.settings;
    }
    for (const auto& [name, contents] : options.files) {
        std::ofstream(folder / name, std::ios::binary) << contents;
    }
    PipedProcess::Options start;
    start.program = options.program.empty() ? DefaultProgram() : options.program;
    start.arguments = std::move(options.arguments);
    start.folder = folder;
    return start;
}

}  // namespace

ServerProcess::ServerProcess() : ServerProcess(Options{}) {}

// The member order matters: the folder exists before process_ starts in it, and on destruction the
// server is ended before the temporary folder is removed.
ServerProcess::ServerProcess(Options options)
    : runFolder_(options.folder.empty() ? folder_.Path() : options.folder),
      process_(Prepared(runFolder_, std::move(options))) {}

uint16_t ServerProcess::Port() {
    constexpr std::string_view kListenLine = "Listen start  PORT:";
    const auto index = WaitForLine(kListenLine, 10s);
    if (!index) {
        throw std::runtime_error("the server did not start listening");
    }
    const std::string line = Lines()[*index];
    // The number is read right after the searched text, so a line ending in "PORT:5000" gives
    // 5000.
    return static_cast<uint16_t>(std::stoi(line.substr(line.find(kListenLine) + kListenLine.size())));
}

std::optional<size_t> ServerProcess::WaitForLine(std::string_view text, std::chrono::milliseconds timeout,
                                                 size_t from) {
    return process_.WaitForLine(text, timeout, from);
}

size_t ServerProcess::CountLines(std::string_view text) {
    size_t count = 0;
    for (const std::string& line : process_.Lines()) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

std::vector<std::string> ServerProcess::Lines() {
    return process_.Lines();
}

size_t ServerProcess::LineCount() {
    return process_.LineCount();
}

void ServerProcess::SendConsoleLine(std::string_view utf8) {
    if (!process_.WriteLine(utf8)) {
        throw std::runtime_error("cannot write to the server's input");
    }
}

void ServerProcess::CloseConsoleInput() {
    process_.CloseInput();
}

void ServerProcess::Signal(int signal) {
    process_.Signal(signal);
}

std::optional<int> ServerProcess::WaitExit(std::chrono::milliseconds timeout) {
    return process_.WaitExit(timeout);
}

std::string ServerProcess::LogFileBytes() const {
    std::error_code error;
    // Only the first entry found is read. The error code turns a missing Log folder into an empty
    // result instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(runFolder_ / "Log", error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    return {};
}

}  // namespace skarn::test
