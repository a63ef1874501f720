#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/lobby_helpers.h"
#include "tests/support/server_process.h"

namespace skarn::test {

// Loopback addresses other than the tester's own, so that banning them never locks the tests out.
inline constexpr char kBannedAddress[] = "127.0.0.2";
inline constexpr char kNeighbourAddress[] = "127.0.0.3";
inline constexpr char kOutsideAddress[] = "127.0.0.4";

// Settings with the boss word, which AdministratorClient uses, and the given further lines.
inline std::string SettingsWithBossWord(const std::string& more = "") {
    return "[Setting]\nBossCommand=/tqii-\n" + more;
}
// A server with the boss word set.
inline ServerProcess::Options AdminServerOptions(const std::string& moreSettings = "") {
    ServerProcess::Options options;
    options.settings = SettingsWithBossWord(moreSettings);
    return options;
}

inline TestClient::Options From(const char* address) {
    TestClient::Options options;
    options.sourceAddress = address;
    return options;
}

// The server chat lines among the messages, as texts.
std::vector<std::string> ServerLines(const std::vector<protocol::Bytes>& messages);
// Sends the chat text and returns the server lines that came before its echo.
std::vector<std::string> Replies(TestClient& client, const std::string& command);
// A client that has made itself an administrator with the boss word.
std::unique_ptr<TestClient> AdministratorClient(uint16_t port, const std::string& name);

// Waits for the server line with the text, other messages skipped.
bool ReceivesServerLine(TestClient& client, const std::string& text);

// True when a connection from the address is closed at once without a byte from the server.
bool RefusedAtAccept(uint16_t port, const char* address);

inline std::string FileText(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

}  // namespace skarn::test
