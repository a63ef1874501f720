#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/protocol/messages.h"
#include "server/battle/unit_set.h"
#include "server/metrics/server_counters.h"
#include "server/net/my_sock.h"
#include "server/net/outbound_queue.h"

namespace skarn::server {

// One connection slot. Its own thread is the only writer of its state; other threads read the
// name, slot and positions for lists and announcements and write only the active flag (a kick).
// Any thread may send to it: a send queues under the send lock and never waits for the socket; the
// connection's own thread writes the queue out while it waits for input.
class CClientComm : public CMySock {
public:
    static constexpr int kSlots = 124;
    // Slots 120..123 exist only to tell a client that the server is full.
    static constexpr int kLoginSlots = 120;
    static constexpr int kLevelUser = 0;
    static constexpr int kLevelAdministrator = 10;
    static constexpr int kLevelBossFleet = 11;
    static constexpr int kLevelOperator = 100;
    static constexpr int kNotLoggedIn = -2;
    static constexpr int kInLobby = -1;

    CClientComm(int slot, SendLimits limits, ServerCounters& counters);
    ~CClientComm() override;
    CClientComm(const CClientComm&) = delete;
    CClientComm& operator=(const CClientComm&) = delete;

    int Slot() const { return slot_; }

    // Resets the state of a fresh connection before its thread starts, with the send limits of the
    // settings now in force.
    void Reset(SendLimits limits);

    bool Active() const { return active_.load(std::memory_order_acquire); }
    void SetActive(bool active) { active_.store(active, std::memory_order_release); }
    // Ends the connection: its thread wakes and ends.
    void Kick();

    // The connection thread: started when a connection is accepted into the slot; it marks the
    // slot idle as its last step, and is joined before the slot takes the next connection.
    template <typename Body>
    void StartThread(Body body) {
        idle_.store(false, std::memory_order_release);
        thread_ = std::thread([this, body] { body(*this); });
    }
    void MarkIdle() { idle_.store(true, std::memory_order_release); }
    bool Idle() const { return idle_.load(std::memory_order_acquire); }
    void JoinThread();

    std::string Name() const;
    void SetName(std::string_view name);

    std::atomic<int> level{kLevelUser};
    std::atomic<int> channel{kNotLoggedIn};
    // Lobby position in the lobby, participant index in a channel.
    std::atomic<int> position{-1};
    std::atomic<int> team{0};
    std::atomic<int> atk{0};
    std::atomic<int> def{0};
    std::atomic<int> spd{0};
    std::atomic<int> weapon1{0};
    std::atomic<int> weapon2{0};

    CUnitSet& Units() { return units_; }

    // Queues one whole message; false when the connection is ending (closed, overflowed, peer gone).
    bool Send(const void* bytes, size_t length);
    // A copy of a message relayed to this addressee.
    bool Relay(std::span<const uint8_t> bytes);
    // Sends one message built by the codec.
    void SendMessage(const protocol::Bytes& message) { Send(message.data(), message.size()); }
    template <typename Message>
    void SendMessage(const Message& message) {
        SendMessage(protocol::Encode(message));
    }

    enum class WaitOutcome { kReadable, kQuiet, kEnd };
    // For the connection's thread: waits until the peer sent something (or hung up), the time passes
    // or the connection must end (kicked, queue overflowed or stalled), writing queued bytes as the
    // socket takes them.
    WaitOutcome Wait(std::chrono::milliseconds quiet);
    // The queue overflowed or made no progress for the stall time: the peer is too slow to keep.
    bool SendOverflowed() const { return sendOverflowed_.load(std::memory_order_acquire); }
    // One last non-blocking write of what is queued, before the close.
    void FlushQueued();
    // Closes the socket and forgets what is queued.
    void Close() override;

private:
    void Wake();
    // Writes what the socket takes; the caller holds the send lock.
    void DrainLocked();
    const int slot_;
    std::atomic<bool> active_{false};
    std::atomic<bool> idle_{true};
    std::thread thread_;
    ServerCounters& counters_;
    OutboundQueue queue_;
    // Signalled when the queue starts waiting or overflows, and on a kick.
    const int wake_;
    std::atomic<bool> sendOverflowed_{false};
    mutable std::mutex nameLock_;
    std::string name_;
    CUnitSet units_;
};

}  // namespace skarn::server
