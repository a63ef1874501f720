/*
 * Turns the command line into ServerOptions and supplies the usage text. Options are read from
 * left to right, and the first bad one ends the parse with a message in error. The ports of --port
 * and --http go through the same strict reader, so both accept the same range.
 */
#include "server/console/server_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <string_view>

namespace skarn::server {
namespace {

std::optional<uint16_t> ReadPort(std::string_view value) {
    unsigned port = 0;
    const auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), port);
    // from_chars stops at the first character that is not a digit, so the end has to be compared
    // too: "80x" reads as 80 but leaves the x and is refused. An unsigned target accepts no minus
    // sign, and 70000 is read without error but exceeds a port.
    if (value.empty() || code != std::errc() || end != value.data() + value.size() || port > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(port);
}

// "[ADDR:]PORT" with ADDR a dotted IPv4 address.
std::optional<HttpAddress> ReadHttpAddress(std::string_view value) {
    HttpAddress address;
    const size_t colon = value.rfind(':');
    if (colon != std::string_view::npos) {
        address.host = value.substr(0, colon);
        in_addr parsed{};
        if (inet_pton(AF_INET, address.host.c_str(), &parsed) != 1) {
            return std::nullopt;
        }
        value.remove_prefix(colon + 1);
    }
    const auto port = ReadPort(value);
    if (!port) {
        return std::nullopt;
    }
    address.port = *port;
    return address;
}

}  // namespace

std::optional<ServerOptions> ParseServerOptions(int argc, const char* const* argv, std::string& error) {
    ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--headless") {
            options.headless = true;
        } else if (option == "--open") {
            options.openAtStart = true;
        } else if (option == "--help" || option == "-h") {
            // Help does not end the loop, so a bad option after it still makes the parse fail.
            options.help = true;
        } else if (option == "--port" || option == "--http") {
            if (i + 1 >= argc) {
                error = std::string(option) +
                        (option == "--port" ? " needs a port number" : " needs [ADDR:]PORT");
                return std::nullopt;
            }
            // Stepping i here keeps the loop from reading the value as an option. Whatever follows
            // is taken as the value, so "--port --open" fails as a bad number.
            const std::string_view value = argv[++i];
            if (option == "--port") {
                const auto port = ReadPort(value);
                if (!port) {
                    error = "--port needs a number from 0 to 65535, not \"" + std::string(value) + "\"";
                    return std::nullopt;
                }
                // An option given twice keeps its last value.
                options.port = *port;
            } else if (!(options.http = ReadHttpAddress(value))) {
                error = "--http needs [A.B.C.D:]PORT with PORT from 0 to 65535, not \"" + std::string(value) +
                        "\"";
                return std::nullopt;
            }
        } else {
            error = "unknown option \"" + std::string(option) + "\"";
            return std::nullopt;
        }
    }
    return options;
}

std::string ServerUsage(const char* program) {
    return std::string("Usage: ") + program +
           " [--headless] [--open] [--port N] [--http [ADDR:]PORT] [--help]\n"
           "  --headless  no screen: log lines go to standard output, each line of standard input is\n"
           "              a command-line entry; SIGINT or SIGTERM ends the server (also without a terminal)\n"
           "  --open      open the service at start (else it starts closed; \"/open\" or Open opens it)\n"
           "  --port N    listen on port N instead of 24500; 0 takes a free port, named in the log\n"
           "  --http [ADDR:]PORT  serve /status, /metrics and /admin/* over HTTP at ADDR (127.0.0.1\n"
           "              unless given); 0 takes a free port, named in the log\n"
           "  --help      show this text\n"
           "The server reads ./setting.ini and ./ban.txt (SIGHUP reads both again) and writes its log\n"
           "into ./Log/.\n";
}

}  // namespace skarn::server
