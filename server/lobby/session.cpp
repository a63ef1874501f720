#include "server/lobby/session.h"

#include "common/protocol/index_checks.h"
#include "server/console/server_dialog.h"
#include "server/lobby/chat.h"
#include "server/lobby/lobby_service.h"
#include "server/log/server_log.h"
#include "server/net/server_tables.h"

namespace skarn {
namespace {

bool LoggedIn(const CClientComm& connection) {
    return connection.channel != CClientComm::kNotLoggedIn;
}

}  // namespace

void OnLoginAccepted(ServerTables& tables, CClientComm& connection) {
    connection.position = EnterLobby(tables, connection);
    connection.channel = CClientComm::kInLobby;
    SendLobbyCounts(tables);
    tables.Dialog().SetUserLine(connection.Slot(),
                                FormatString("#%d %s", connection.Slot(), connection.Name().c_str()));
}

void DispatchMessage(ServerTables& tables, CClientComm& connection, protocol::ByteSpan message) {
    switch (message[0]) {
        case protocol::opcode::kChat:
            if (const auto chat = protocol::Chat::Read(message);
                chat && LoggedIn(connection) && protocol::IndicesInRange(*chat)) {
                OnChat(tables, connection, *chat);
            }
            break;
        default:
            break;
    }
}

void OnConnectionEnd(ServerTables& tables, CClientComm& connection) {
    if (connection.channel == CClientComm::kInLobby) {
        LeaveLobby(tables, connection);
    }
    SendLobbyCounts(tables);
}

}  // namespace skarn
