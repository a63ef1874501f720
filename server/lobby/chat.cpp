/*
 * Sorts a chat text by where its sender is and what it says: a command, the destruction of the
 * sender's units or a line to relay. Both special cases are tested before the mute, which here
 * holds back only the lines to be relayed.
 */
#include "server/lobby/chat.h"

#include "common/protocol/index_checks.h"
#include "server/admin/admin_actions.h"
#include "server/lobby/channel.h"
#include "server/lobby/commands.h"
#include "server/lobby/lobby.h"
#include "server/net/server_tables.h"

namespace skarn::server {
namespace {

constexpr char kDestroyAllText[] = "/owata";

void SendToTeam(CChannel& channel, int team, const protocol::Bytes& line) {
    // The places of a team are consecutive: with five places per team, team 2 has places 10 to 14.
    for (int place = team * protocol::kPlacesPerTeam; place < (team + 1) * protocol::kPlacesPerTeam;
         ++place) {
        channel.SendTo(place, line);
    }
}

void RelayInChannel(CChannel& channel, CClientComm& sender, const protocol::Chat& chat) {
    const int ownTeam = protocol::TeamOfParticipant(sender.position);
    const protocol::Bytes line =
        protocol::Encode(protocol::ChatLine{.sender = static_cast<uint8_t>(sender.position),
                                            .kind = chat.addressee,
                                            .name = sender.Name(),
                                            .text = chat.text});
    // An addressee below kTeams is a team index; a value from there on means the whole channel.
    if (chat.addressee >= protocol::kTeams) {
        channel.SendToAll(line);
        return;
    }
    // The sender's team gets the line too, but once: from place 7, in team 1, a line to team 2
    // goes to places 10 to 14 and then 5 to 9, one to team 1 goes to 5 to 9 alone.
    if (chat.addressee != ownTeam) {
        SendToTeam(channel, chat.addressee, line);
    }
    SendToTeam(channel, ownTeam, line);
}

}  // namespace

void OnChat(ServerTables& tables, CClientComm& connection, const protocol::Chat& chat) {
    if (connection.channel == CClientComm::kInLobby) {
        if (chat.text.starts_with('/')) {
            Command(tables, &connection, connection.level, chat.text);
            return;
        }
        if (SilencedByMute(tables, connection)) {
            return;
        }
        tables.Lobby().Broadcast(
            protocol::Encode(protocol::ChatLine{.sender = static_cast<uint8_t>(connection.position),
                                                .kind = chat.addressee,
                                                .name = connection.Name(),
                                                .text = chat.text}));
        return;
    }
    CChannel* channel = tables.Channel(connection.channel);
    if (channel == nullptr) {
        return;
    }
    // The whole text has to match; other texts with a slash are relayed as chat here.
    if (chat.text == kDestroyAllText) {
        channel->Battle().DestroyAll(connection.position);
        return;
    }
    if (SilencedByMute(tables, connection)) {
        return;
    }
    RelayInChannel(*channel, connection, chat);
}

}  // namespace skarn::server
