#pragma once

#include <array>
#include <atomic>
#include <functional>

#include "common/protocol/messages.h"
#include "common/thread/critical_section.h"

namespace skarn::server {

class CClientComm;

// The lobby's member places. Entering and leaving hold the lobby lock, sends included; broadcasts
// outside them read the places without it.
class CLobby {
public:
    static constexpr int kPlaces = protocol::kLobbyPositions;

    // Puts the connection at the lowest free place and makes the introductions: the newcomer to the
    // members, then every member (itself included) and, through introduceRest, the rest of the
    // lobby's state to the newcomer. The place, or -1 when the lobby is full.
    int Enter(CClientComm& connection, const std::function<void(CClientComm&)>& introduceRest);
    // Empties the connection's place, if it holds one, and tells the remaining members.
    void Leave(CClientComm& connection);

    void Broadcast(const protocol::Bytes& message);
    int Count() const { return count_.load(std::memory_order_acquire); }
    CClientComm* Member(int place) const { return members_[place].load(std::memory_order_acquire); }

private:
    void RemoveLocked(CClientComm& connection);

    CCriticalSection lock_;
    std::array<std::atomic<CClientComm*>, kPlaces> members_{};
    std::atomic<int> count_{0};
};

}  // namespace skarn::server
