#pragma once

// A TCP proxy on the loopback interface that stands for a player's internet link: each direction is
// delayed by a one-way latency with jitter (bytes never overtake each other), and the link can be
// stalled (nothing moves either way, the bytes wait) or cut (every connection closes) on command.
// A new connection reaches the target one handshake (three one-way delays) after it was accepted.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace skarn::test {

class LinkProxy {
public:
    explicit LinkProxy(uint16_t targetPort, std::chrono::milliseconds oneWay = std::chrono::milliseconds(0),
                       std::chrono::milliseconds jitter = std::chrono::milliseconds(0));
    ~LinkProxy();
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;

    // The port clients connect to.
    uint16_t Port() const { return port_; }
    void SetDelay(std::chrono::milliseconds oneWay, std::chrono::milliseconds jitter);
    void Stall(bool stalled);
    // Closes every connection now (new ones are still taken).
    void Cut();
    // Connections with both ends open.
    int OpenConnections();

    struct State;

private:
    void Run();

    uint16_t port_ = 0;
    std::unique_ptr<State> state_;
    std::thread thread_;
};

}  // namespace skarn::test
