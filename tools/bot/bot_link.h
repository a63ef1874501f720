#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/protocol/messages.h"
#include "common/protocol/stream_framer.h"

namespace skarn::bot {

// One bot's TCP connection to the server: non-blocking, TCP_NODELAY, framed with the client's length
// table. Sends write whole messages (a full socket is waited on, bounded), as the game client does.
class BotLink {
public:
    // A message that cannot be written whole within this time closes the link.
    static constexpr int kSendTimeoutMilliseconds = 2000;

    BotLink() = default;
    ~BotLink();
    BotLink(const BotLink&) = delete;
    BotLink& operator=(const BotLink&) = delete;

    // Starts a connection to a dotted IPv4 address or a host name; false when the name does not resolve.
    bool Connect(const std::string& host, uint16_t port);
    void Close();
    bool Open() const { return socket_ >= 0; }
    int Descriptor() const { return socket_; }

    // False when the link is closed or the message could not be written whole (the link is then closed).
    bool Send(const protocol::Bytes& message);
    template <typename Message>
    bool Send(const Message& message) {
        return Send(protocol::Encode(message));
    }

    // Reads what has arrived and hands every complete message on; false once the server closed the
    // connection or it failed (the link is then closed).
    bool Receive(const protocol::StreamFramer::Handler& handler);

    uint64_t BytesSent() const { return bytesSent_; }
    uint64_t BytesReceived() const { return bytesReceived_; }

private:
    int socket_ = -1;
    protocol::StreamFramer framer_{protocol::Direction::kToClient};
    uint64_t bytesSent_ = 0;
    uint64_t bytesReceived_ = 0;
};

}  // namespace skarn::bot
