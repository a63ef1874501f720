#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/protocol/messages.h"
#include "common/protocol/stream_framer.h"
#include "common/thread/critical_section.h"

namespace skarn::client {

class MessageObserver;

// The client's one connection to the server: connects, frames what arrives for the receive thread, and
// sends the client's typed messages. Every send encodes the whole message and hands it to Transmit,
// which tests override to record what the game sends.
class CNetClient {
public:
    CNetClient();
    virtual ~CNetClient();
    CNetClient(const CNetClient&) = delete;
    CNetClient& operator=(const CNetClient&) = delete;

    // "host" or "host:port"; the default port is 24500.
    bool Connect(const std::string& host);
    void Disconnect();
    bool WaitReadable();
    // One pass of the receive loop; false only when the server closed the connection.
    bool ReceiveOnce();

    // Sends one message of the client; a message of the other direction does not compile.
    template <skarn::protocol::ClientMessage Message>
    void Send(const Message& message) {
        SendBytes(skarn::protocol::Encode(message));
    }
    // A chat text longer than the client ever sends is dropped.
    void Send(const skarn::protocol::Chat& chat);

    // Set before the connection is used; null observes nothing.
    void SetObserver(MessageObserver* observer) { observer_.store(observer, std::memory_order_release); }

protected:
    // Writes one whole message to the socket under the send lock; a short write waits, bounded.
    virtual void Transmit(const uint8_t* bytes, size_t length);

private:
    // The socket of this connection and how many connections came before it, read together by the
    // receive thread.
    struct Connection {
        int socket = -1;
        uint64_t generation = 0;
    };
    Connection CurrentConnection();
    void CloseSocket();
    // Every send ends here: the observer sees the message, then Transmit sends it.
    void SendBytes(const std::vector<uint8_t>& bytes);

    CCriticalSection sendLock_;    // one whole message at a time; Connect and Disconnect take it too
    CCriticalSection socketLock_;  // socket_ and generation_
    int socket_ = -1;
    uint64_t generation_ = 0;
    // The receive thread's own: the framer and the connection it frames for.
    skarn::protocol::StreamFramer framer_{skarn::protocol::Direction::kToClient};
    uint64_t framedGeneration_ = 0;
    uint8_t receiveBuffer_[skarn::protocol::kClientReceiveSize] = {};
    std::atomic<MessageObserver*> observer_{nullptr};
};

// The program's one network client.
CNetClient& NetClient();

}  // namespace skarn::client
