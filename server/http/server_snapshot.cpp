/*
 * Copies the state that the status and metrics pages need into plain values, so the text is built
 * after the locks are released. A closed server gives open as false, zero counts and no channels.
 */
#include "server/http/server_snapshot.h"

#include <mutex>

#include "server/lobby/channel.h"
#include "server/lobby/lobby.h"
#include "server/net/client_comm.h"
#include "server/net/server_tables.h"

namespace skarn::server {
namespace {

ServerSnapshot::Channel CopyChannel(const CChannel& channel) {
    // Index counts from 0 and the number shown from 1.
    ServerSnapshot::Channel copy{.number = channel.Index() + 1,
                                 .name = channel.Name(),
                                 .locked = channel.Locked(),
                                 .password = channel.HasPassword(),
                                 .teams = {},
                                 .participants = channel.ParticipantCount()};
    for (int team = 0; team < protocol::kTeams; ++team) {
        copy.teams[team] = {.name = channel.TeamNames()[team], .members = channel.TeamCount(team)};
    }
    return copy;
}

}  // namespace

ServerSnapshot TakeSnapshot(ServerTables& tables) {
    ServerSnapshot snapshot;
    tables.WithOpenLock([&](bool open) {
        snapshot.open = open;
        if (!open) {
            return;
        }
        for (int slot = 0; slot < CClientComm::kSlots; ++slot) {
            const CClientComm* connection = tables.Connection(slot);
            if (connection == nullptr || !connection->Active()) {
                continue;
            }
            ++snapshot.connections;
            // Each active connection counts, but only a logged-in one is a player: three
            // connections with one still logging in give 3 and 2.
            if (connection->channel != CClientComm::kNotLoggedIn) {
                ++snapshot.players;
            }
        }
        snapshot.lobby = tables.Lobby().Count();
        // Taken inside the open lock; code that needs both must keep this order, or two threads
        // could wait for each other.
        std::lock_guard tableLock(tables.TableLock());
        for (int index = 0; index < protocol::kChannels; ++index) {
            // An index without a channel is skipped, so a position in the vector does not identify
            // a channel; its number does.
            if (const CChannel* channel = tables.Channel(index)) {
                snapshot.channels.push_back(CopyChannel(*channel));
            }
        }
    });
    return snapshot;
}

}  // namespace skarn::server
