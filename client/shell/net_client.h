#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/protocol/stream_framer.h"
#include "common/thread/critical_section.h"

namespace skarn::client {

// The client's one connection to the server: connects, frames what arrives for the receive thread, and
// offers one sender per client message. Every sender builds the whole message and hands it to
// Transmit, which tests override to record what the game sends.
class MessageObserver;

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

    void SendKeepAlive();
    void SendLogin(const std::string& name);
    void SendCreateChannel(int index, const std::string& name, const std::string teamNames[4],
                           const std::string& password, int maxEn, const int settings[8], int options);
    void SendDeleteChannel(int index);
    void SendEnterChannel(int index, int team, int atk, int def, int spd, int weapon1, int weapon2,
                          const std::string& password);
    void SendLeave();
    void SendChat(int addressee, const std::string& text);
    void SendCreateUnit(int source, int newUnit, int value);
    void SendAttack(int weaponType, int attackingUnit, int targetOwner, int targetUnit);
    void SendCourse(int unit, int x, int y, int heading, int destinationX, int destinationY, int speedFactor);
    void SendSupply(int supplyingUnit, int targetParticipant, int targetUnit);
    void SendEffect(int kind, int owner, int unit, int otherOwner, int otherUnit);

    // These read the battle model (the local player's units and the participant table).
    void SendCourseFromHere(int unit, int destinationX, int destinationY, int speedFactor);
    bool ApproachPoint(int unit, int x, int y, int range, int tolerance, int moveAllowed);
    bool ApproachUnit(int unit, int owner, int targetUnit, int range, int tolerance, int moveAllowed);
    void SendSnapshot(int addressee);
    void SendSplit(int count);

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
    template <typename Message>
    void SendMessage(const Message& message);
    // Every sender ends here: the observer sees the message, then Transmit sends it.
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
