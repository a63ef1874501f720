#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/protocol/opcodes.h"

namespace skarn::server {

// Where the HTTP endpoint listens.
struct HttpAddress {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
};

// The command line of the server program.
struct ServerOptions {
    bool headless = false;
    bool openAtStart = false;
    bool help = false;
    uint16_t port = protocol::kServerPort;
    // Off unless given.
    std::optional<HttpAddress> http;
};

// Empty, with a message in error, for an unknown option or a bad port.
std::optional<ServerOptions> ParseServerOptions(int argc, const char* const* argv, std::string& error);
std::string ServerUsage(const char* program);

}  // namespace skarn::server
