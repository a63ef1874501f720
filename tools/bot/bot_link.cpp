#include "tools/bot/bot_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace skarn::bot {
namespace {

bool Resolve(const std::string& host, in_addr& address) {
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

}  // namespace

BotLink::~BotLink() {
    Close();
}

bool BotLink::Connect(const std::string& host, uint16_t port) {
    Close();
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    if (!Resolve(host, server.sin_addr)) {
        return false;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) != 0 &&
        errno != EINPROGRESS) {
        close(fd);
        return false;
    }
    socket_ = fd;
    framer_.Reset();
    return true;
}

void BotLink::Close() {
    if (socket_ >= 0) {
        shutdown(socket_, SHUT_RDWR);
        close(socket_);
        socket_ = -1;
    }
}

bool BotLink::Send(const protocol::Bytes& message) {
    using Clock = std::chrono::steady_clock;
    if (socket_ < 0) {
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(kSendTimeoutMilliseconds);
    const uint8_t* next = message.data();
    size_t left = message.size();
    while (left > 0) {
        const ssize_t written = send(socket_, next, left, MSG_NOSIGNAL);
        if (written > 0) {
            next += written;
            left -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN) && remaining > 0) {
            pollfd writable{socket_, POLLOUT, 0};
            poll(&writable, 1, static_cast<int>(remaining));
            continue;
        }
        Close();
        return false;
    }
    bytesSent_ += message.size();
    return true;
}

bool BotLink::Receive(const protocol::StreamFramer::Handler& handler) {
    uint8_t block[protocol::kClientReceiveSize];
    while (socket_ >= 0) {
        const ssize_t received = recv(socket_, block, sizeof(block), 0);
        if (received > 0) {
            bytesReceived_ += static_cast<uint64_t>(received);
            framer_.Feed(protocol::ByteSpan(block, static_cast<size_t>(received)), handler);
            continue;
        }
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        Close();
        return false;
    }
    return false;
}

}  // namespace skarn::bot
