#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/protocol/messages.h"
#include "server/battle/unit_set.h"
#include "server/net/my_sock.h"

namespace skarn::server {

// One connection slot. Its own thread is the only writer of its state; other threads read the
// name, slot and positions for lists and announcements and write only the active flag (a kick).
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

    explicit CClientComm(int slot);
    ~CClientComm() override;

    int Slot() const { return slot_; }

    // Resets the state of a fresh connection before its thread starts.
    void Reset();

    bool Active() const { return active_.load(std::memory_order_acquire); }
    void SetActive(bool active) { active_.store(active, std::memory_order_release); }
    // Ends the connection: its thread notices within one receive wait.
    void Kick() { SetActive(false); }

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

    // Sends one message built by the codec.
    void SendMessage(const protocol::Bytes& message) { Send(message.data(), message.size()); }
    template <typename Message>
    void SendMessage(const Message& message) {
        SendMessage(protocol::Encode(message));
    }

private:
    const int slot_;
    std::atomic<bool> active_{false};
    std::atomic<bool> idle_{true};
    std::thread thread_;
    mutable std::mutex nameLock_;
    std::string name_;
    CUnitSet units_;
};

}  // namespace skarn::server
