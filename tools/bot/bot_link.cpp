/*
 * Opens, feeds and drains one TCP socket to the server; the descriptor doubles as the state, with
 * -1 for a closed link. Connect begins by closing any earlier socket and ends with an empty
 * framer, so leftover bytes of an old connection cannot join the new stream. Send and Receive
 * close the link themselves when it fails, and the caller learns of it from the false result.
 */
#include "tools/bot/bot_link.h"

#include "common/net/stream_socket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace skarn::bot {

BotLink::~BotLink() {
    Close();
}

bool BotLink::Connect(const std::string& host, uint16_t port) {
    Close();
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    if (!net::ResolveIPv4(host, server.sin_addr)) {
        return false;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Set before connect, which on a non-blocking socket returns at once with EINPROGRESS; the
    // check below counts that as a started connection.
    net::SetStreamOptions(fd);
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
    if (socket_ < 0) {
        return false;
    }
    // The connection may still be under way here, hence kWait. After a partly written message the
    // stream could not be continued, so failure closes the link.
    if (net::SendAll(socket_, message.data(), message.size(), kSendTimeoutMilliseconds,
                     net::WhileConnecting::kWait) != net::SendOutcome::kSent) {
        Close();
        return false;
    }
    bytesSent_ += message.size();
    return true;
}

bool BotLink::Receive(const protocol::StreamFramer::Handler& handler) {
    uint8_t block[protocol::kClientReceiveSize];
    // The handler can close this link while it handles a message, so the socket is tested again
    // before each recv.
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
