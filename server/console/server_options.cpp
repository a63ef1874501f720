#include "server/console/server_options.h"

#include <charconv>
#include <string_view>

namespace skarn::server {

std::optional<ServerOptions> ParseServerOptions(int argc, const char* const* argv, std::string& error) {
    ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--headless") {
            options.headless = true;
        } else if (option == "--open") {
            options.openAtStart = true;
        } else if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--port") {
            if (i + 1 >= argc) {
                error = "--port needs a port number";
                return std::nullopt;
            }
            const std::string_view value = argv[++i];
            unsigned port = 0;
            const auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (code != std::errc() || end != value.data() + value.size() || port > 65535) {
                error = "--port needs a number from 0 to 65535, not \"" + std::string(value) + "\"";
                return std::nullopt;
            }
            options.port = static_cast<uint16_t>(port);
        } else {
            error = "unknown option \"" + std::string(option) + "\"";
            return std::nullopt;
        }
    }
    return options;
}

std::string ServerUsage(const char* program) {
    return std::string("Usage: ") + program +
           " [--headless] [--open] [--port N] [--help]\n"
           "  --headless  no screen: log lines go to standard output, each line of standard input is\n"
           "              a command-line entry; SIGINT or SIGTERM ends the server (also without a terminal)\n"
           "  --open      open the service at start (else it starts closed; \"/open\" or Open opens it)\n"
           "  --port N    listen on port N instead of 24500; 0 takes a free port, named in the log\n"
           "  --help      show this text\n"
           "The server reads ./setting.ini and writes its log into ./Log/.\n";
}

}  // namespace skarn::server
