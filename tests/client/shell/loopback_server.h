#pragma once

// A one-connection TCP server on the loopback interface that stands in for the game server: it
// accepts the client, writes bytes to it and closes it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace skarn::test {

class LoopbackServer {
public:
    LoopbackServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener_, 1);
        socklen_t length = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackServer() {
        Close();
        close(listener_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Waits up to ten seconds for the client.
    bool Accept() {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 10000) <= 0) {
            return false;
        }
        connection_ = accept(listener_, nullptr, nullptr);
        return connection_ >= 0;
    }

    void Write(const std::vector<uint8_t>& bytes) {
        send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    // Reads what arrives for up to timeoutMilliseconds; false once the client closed the connection.
    bool ReadFor(int timeoutMilliseconds, std::vector<uint8_t>& into) {
        pollfd readable{connection_, POLLIN, 0};
        for (;;) {
            if (poll(&readable, 1, timeoutMilliseconds) <= 0) {
                return true;
            }
            uint8_t block[65536];
            const ssize_t got = recv(connection_, block, sizeof(block), 0);
            if (got <= 0) {
                return false;
            }
            into.insert(into.end(), block, block + got);
            timeoutMilliseconds = 0;
        }
    }

    // Waits up to ten seconds for the client to close the connection, reading what comes before.
    bool WaitClosed() {
        std::vector<uint8_t> ignored;
        for (int pass = 0; pass < 100; ++pass) {
            if (!ReadFor(100, ignored)) {
                return true;
            }
        }
        return false;
    }

    void Close() {
        if (connection_ >= 0) {
            close(connection_);
            connection_ = -1;
        }
    }

private:
    int listener_ = -1;
    int connection_ = -1;
    uint16_t port_ = 0;
};

}  // namespace skarn::test
