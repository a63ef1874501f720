/*
 * Creates and deletes channels and moves connections between the lobby and a channel. A channel
 * exists as long as its place in ServerTables holds an object, and the table lock covers both the
 * check of that place and the change. Moving keeps three things in step: the place lists, the
 * connection's own channel and position, and the head counts, which are sent last.
 */
#include "server/lobby/channel_service.h"

#include <mutex>

#include "common/protocol/index_checks.h"
#include "server/battle/plausibility.h"
#include "server/lobby/channel.h"
#include "server/lobby/lobby.h"
#include "server/lobby/lobby_service.h"
#include "server/log/server_log.h"
#include "server/net/server_tables.h"

namespace skarn::server {

void OnCreateChannel(ServerTables& tables, CClientComm& connection, const protocol::CreateChannel& message) {
    std::lock_guard tableLock(tables.TableLock());
    std::unique_ptr<CChannel>& place = tables.ChannelPlace(message.channel);
    if (place) {
        return;
    }
    place = std::make_unique<CChannel>(message.channel, message, tables.Counters());
    // Sent while the table lock is held: EnterLobby lists the channels under the same lock, so a
    // newcomer cannot miss a channel created during its entry.
    tables.Lobby().Broadcast(protocol::Encode(place->Info()));
    tables.Log().Log("#%d Create CH (#%d %s)", connection.Slot(), message.channel + 1,
                     EscapeControlBytes(place->Name()).c_str());
}

void OnDeleteChannel(ServerTables& tables, CClientComm& connection, int index) {
    std::lock_guard tableLock(tables.TableLock());
    std::unique_ptr<CChannel>& place = tables.ChannelPlace(index);
    // Locking only raises the level needed; a channel with participants stays, whatever the level.
    if (!place || (place->Locked() && connection.level < CClientComm::kLevelAdministrator) ||
        place->ParticipantCount() > 0) {
        return;
    }
    place.reset();
    tables.Lobby().Broadcast(
        protocol::Encode(protocol::ChannelDeleted{.channel = static_cast<uint8_t>(index)}));
    tables.Log().Log("#%d Delete CH (#%d)", connection.Slot(), index);
}

void OnEnterChannel(ServerTables& tables, CClientComm& connection, const protocol::EnterChannel& message) {
    if (!PlausibleBuild(message.atk, message.def, message.spd)) {
        ServerCounters::Add(tables.Counters().refusedInvalid);
        return;
    }
    int participant = -1;
    {
        std::lock_guard tableLock(tables.TableLock());
        CChannel* channel = tables.Channel(message.channel);
        if (channel == nullptr || channel->TeamNames()[message.team].empty()) {
            return;
        }
        // Set before Join, which introduces the connection to the participants; they are not taken
        // back here when Join refuses.
        connection.team = message.team;
        connection.atk = message.atk;
        connection.def = message.def;
        connection.spd = message.spd;
        connection.weapon1 = message.weapon1;
        connection.weapon2 = message.weapon2;
        participant = channel->Join(connection, message.team, message.password);
    }
    if (participant < 0) {
        return;
    }
    connection.position = participant;
    connection.team = protocol::TeamOfParticipant(participant);
    connection.channel = message.channel;
    // The lobby place is given up only after Join has succeeded, so a wrong password or a full
    // team leaves the member listed.
    LeaveLobby(tables, connection);
    SendLobbyCounts(tables);
}

void DepartFromChannel(ServerTables& tables, CClientComm& connection) {
    // Under the table lock, so that the emptied channel cannot be deleted while it resets its bases.
    std::lock_guard tableLock(tables.TableLock());
    if (CChannel* channel = tables.Channel(connection.channel)) {
        channel->Depart(connection.position);
    }
}

void OnLeaveChannel(ServerTables& tables, CClientComm& connection) {
    if (connection.channel >= 0) {
        // Depart needs the old channel and position, so it comes before EnterLobby, whose result
        // overwrites the position.
        DepartFromChannel(tables, connection);
        connection.position = EnterLobby(tables, connection);
        connection.channel = CClientComm::kInLobby;
    } else {
        LeaveLobby(tables, connection);
    }
    SendLobbyCounts(tables);
}

}  // namespace skarn::server
