#include "server/lobby/lobby.h"

#include <mutex>

#include "server/net/client_comm.h"

namespace skarn::server {

int CLobby::Enter(CClientComm& connection, const std::function<void(CClientComm&)>& introduceRest) {
    std::lock_guard lock(lock_);
    RemoveLocked(connection);
    int place = 0;
    while (place < kPlaces && Member(place) != nullptr) {
        ++place;
    }
    if (place == kPlaces) {
        return -1;
    }
    const protocol::MemberInfo newcomer{.index = static_cast<uint8_t>(place), .name = connection.Name()};
    Broadcast(protocol::Encode(newcomer));
    {
        // From here on the lobby's broadcasts reach it (see Broadcast).
        std::lock_guard sendLock(connection);
        connection.channel = CClientComm::kInLobby;
        members_[place].store(&connection, std::memory_order_release);
    }
    count_.fetch_add(1, std::memory_order_acq_rel);
    for (int i = 0; i < kPlaces; ++i) {
        if (CClientComm* member = Member(i)) {
            connection.SendMessage(
                protocol::MemberInfo{.index = static_cast<uint8_t>(i), .name = member->Name()});
        }
    }
    introduceRest(connection);
    return place;
}

void CLobby::Leave(CClientComm& connection) {
    std::lock_guard lock(lock_);
    RemoveLocked(connection);
}

void CLobby::RemoveLocked(CClientComm& connection) {
    for (int place = 0; place < kPlaces; ++place) {
        if (Member(place) != &connection) {
            continue;
        }
        members_[place].store(nullptr, std::memory_order_release);
        count_.fetch_sub(1, std::memory_order_acq_rel);
        Broadcast(protocol::Encode(protocol::MemberLeft{.index = static_cast<uint8_t>(place)}));
    }
}

void CLobby::Broadcast(const protocol::Bytes& message) {
    for (int place = 0; place < kPlaces; ++place) {
        if (CClientComm* member = Member(place)) {
            // A member whose entry into a channel has begun is still listed until the entry is done, but
            // it has had its battle start; the state is read under its send lock, where the entry sets it.
            std::lock_guard sendLock(*member);
            if (member->channel == CClientComm::kInLobby) {
                member->Relay(message);
            }
        }
    }
}

}  // namespace skarn::server
