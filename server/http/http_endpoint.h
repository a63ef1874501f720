#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace skarn::server {

class ServerTables;

// The operator's HTTP endpoint: GET /status and /metrics, POST /admin/* with the AdminToken. It runs
// on its own threads and only reads counters and takes the server's locks briefly, so no HTTP client
// can hold up the game.
class HttpEndpoint {
public:
    static constexpr size_t kMaxBodyBytes = 4096;
    static constexpr size_t kThreads = 4;

    HttpEndpoint(ServerTables& tables, std::chrono::steady_clock::time_point started);
    ~HttpEndpoint();
    HttpEndpoint(const HttpEndpoint&) = delete;
    HttpEndpoint& operator=(const HttpEndpoint&) = delete;

    // Binds host:port (0: a free port) and starts serving; the bound port, or 0 when binding failed.
    uint16_t Start(const std::string& host, uint16_t port);
    void Stop();

private:
    struct Routes;

    ServerTables& tables_;
    const std::chrono::steady_clock::time_point started_;
    std::unique_ptr<Routes> routes_;
    std::thread thread_;
};

}  // namespace skarn::server
