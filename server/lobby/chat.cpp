#include "server/lobby/chat.h"

#include "server/lobby/lobby.h"
#include "server/net/server_tables.h"

namespace skarn {

void OnChat(ServerTables& tables, CClientComm& connection, const protocol::Chat& chat) {
    if (connection.channel != CClientComm::kInLobby) {
        return;
    }
    tables.Lobby().Broadcast(
        protocol::Encode(protocol::ChatLine{.sender = static_cast<uint8_t>(connection.position),
                                            .kind = chat.addressee,
                                            .name = connection.Name(),
                                            .text = chat.text}));
}

}  // namespace skarn
