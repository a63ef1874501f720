/*
 * Connects the member list in CLobby with the channel table. Where both locks are needed, the
 * table lock is taken first and CLobby takes its own inside it, an order other callers have to
 * keep.
 */
#include "server/lobby/lobby_service.h"

#include <mutex>

#include "server/lobby/channel.h"
#include "server/lobby/lobby.h"
#include "server/net/server_tables.h"

namespace skarn::server {

int EnterLobby(ServerTables& tables, CClientComm& connection) {
    std::lock_guard tableLock(tables.TableLock());
    // Runs inside Enter, still under the table lock, so no channel comes or goes between the
    // newcomer's listing and this list.
    return tables.Lobby().Enter(connection, [&tables](CClientComm& newcomer) {
        for (int index = 0; index < protocol::kChannels; ++index) {
            if (const CChannel* channel = tables.Channel(index)) {
                newcomer.SendMessage(channel->Info());
            }
        }
    });
}

void LeaveLobby(ServerTables& tables, CClientComm& connection) {
    tables.Lobby().Leave(connection);
}

void SendLobbyCounts(ServerTables& tables) {
    std::lock_guard tableLock(tables.TableLock());
    protocol::LobbyCounts counts{.lobby = static_cast<uint8_t>(tables.Lobby().Count())};
    for (int index = 0; index < protocol::kChannels; ++index) {
        if (const CChannel* channel = tables.Channel(index)) {
            for (int team = 0; team < protocol::kTeams; ++team) {
                counts.teams[index][team] = static_cast<uint8_t>(channel->TeamCount(team));
            }
        }
    }
    // Still under the table lock, so two calls cannot send their counts in the reverse order of
    // taking them.
    tables.Lobby().Broadcast(protocol::Encode(counts));
}

}  // namespace skarn::server
