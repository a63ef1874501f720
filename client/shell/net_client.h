#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/shell/client_config.h"
#include "client/shell/outbound_queue.h"
#include "common/protocol/messages.h"
#include "common/protocol/stream_framer.h"
#include "common/thread/critical_section.h"

namespace skarn::client {

class MessageObserver;

// The client's one connection to the server: connects, frames what arrives for the receive thread, and
// sends the client's typed messages. Every send encodes the whole message and hands it to Transmit,
// which queues it for the network thread (tests override it to record what the game sends); every
// received message passes DeliverReceived. Those two are the byte-level ends of the client.
class CNetClient {
public:
    CNetClient();
    virtual ~CNetClient();
    CNetClient(const CNetClient&) = delete;
    CNetClient& operator=(const CNetClient&) = delete;

    // "host" or "host:port"; the default port is 24500.
    bool Connect(const std::string& host);
    void Disconnect();
    // One pass of the network thread: writes what is queued, waits up to 300 ms for data and hands
    // each message to the current scene. False when the server is lost: it closed the connection, sent
    // nothing at all for the link time-out once it had spoken, or took nothing of what is queued for
    // that long or let the queue pass its bound. The connection is closed before it returns false.
    bool ReceiveOnce();
    // How long a link may stay silent or stuck before the server counts as lost.
    void SetLinkTimeout(uint32_t milliseconds);
    // Main thread: whether the network thread lost the server since the last call and nothing has
    // connected or disconnected since.
    bool TakeLostServer();
    // How long the link had been silent or stuck when the server was last counted as lost.
    uint32_t LastLostSilence() const { return lastLostSilence_.load(); }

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
    // Queues one whole message for the network thread and returns at once; nothing is sent while no
    // connection is open.
    virtual void Transmit(const uint8_t* bytes, size_t length);

private:
    // The socket of this connection and how many connections came before it, read together by the
    // network thread.
    struct Connection {
        int socket = -1;
        uint64_t generation = 0;
    };
    Connection CurrentConnection();
    // Shuts the socket down at once; the network thread closes it once it no longer uses it.
    void CloseSocket();
    // The socket's part of CloseSocket, under the socket lock.
    void RetireSocket();
    void NotifyClosed();
    void CloseRetiredSockets();
    // Every send ends here: the observer sees the message, then Transmit sends it.
    void SendBytes(const std::vector<uint8_t>& bytes);

    // Network thread: the parts of a pass.
    void WatchConnection(const Connection& connection);
    void WriteQueued(int socket);
    // Waits for data, room for queued bytes or a wake-up; whether data can be read.
    bool WaitForSocket(int socket);
    // Reads and delivers one block; false when the server closed this connection.
    bool ReceiveBlock(const Connection& connection);
    bool LinkHealthy(const Connection& connection, bool received);
    bool LoseServer(uint32_t silence);
    void DeliverReceived(const uint8_t* message, size_t length);
    void Wake();

    CCriticalSection socketLock_;  // socket_, generation_, retired_, lostGeneration_
    int socket_ = -1;
    uint64_t generation_ = 0;
    std::vector<int> retired_;
    // The generation that a lost server left behind; none while it is ~0.
    uint64_t lostGeneration_ = ~uint64_t{0};
    OutboundQueue outbound_;
    // Set by a sender whose message found the queue full, for the connection it was sent on.
    std::atomic<uint64_t> overflowedGeneration_{~uint64_t{0}};
    // Written by senders to end the network thread's wait at once.
    int wakeDescriptor_ = -1;
    std::atomic<uint32_t> linkTimeout_{uint32_t{kDefaultLinkTimeoutSeconds} * 1000};
    std::atomic<uint32_t> lastLostSilence_{0};
    // The network thread's own: the framer, the connection it frames and watches, and the watch.
    skarn::protocol::StreamFramer framer_{skarn::protocol::Direction::kToClient};
    uint64_t framedGeneration_ = ~uint64_t{0};
    bool heardFromServer_ = false;
    uint32_t lastReceiveTime_ = 0;
    bool writeStuck_ = false;
    uint32_t stuckSince_ = 0;
    uint8_t receiveBuffer_[skarn::protocol::kClientReceiveSize] = {};
    std::atomic<MessageObserver*> observer_{nullptr};
};

// The program's one network client.
CNetClient& NetClient();

}  // namespace skarn::client
