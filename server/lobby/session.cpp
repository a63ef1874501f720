/*
 * Routes the messages of a connection to their handlers and takes it through login and end. The
 * channel field is the state: not logged in, in the lobby, or a channel index from 0 up.
 * DispatchMessage picks the handler by the first byte and tests the state before decoding, so a
 * message that does not fit the state is dropped without a reply. The handlers change that state,
 * which decides what the next message may do.
 */
#include "server/lobby/session.h"

#include "common/protocol/index_checks.h"
#include "server/console/server_dialog.h"
#include "server/lobby/channel.h"
#include "server/lobby/channel_service.h"
#include "server/lobby/chat.h"
#include "server/lobby/lobby_service.h"
#include "server/log/server_log.h"
#include "server/net/server_tables.h"

namespace skarn::server {
namespace {

bool LoggedIn(const CClientComm& connection) {
    return connection.channel != CClientComm::kNotLoggedIn;
}
bool InLobby(const CClientComm& connection) {
    return connection.channel == CClientComm::kInLobby;
}
bool InChannel(const CClientComm& connection) {
    return connection.channel >= 0;
}

// Reads the message and hands it on when the connection's state allows it and its indexes are in range.
template <typename Message, typename Handler>
void IfValid(protocol::ByteSpan bytes, bool allowed, Handler handler) {
    if (!allowed) {
        return;
    }
    // The handlers index tables with these values without testing them again, so an index out of
    // range has to stop here.
    if (const auto message = Message::Read(bytes); message && protocol::IndicesInRange(*message)) {
        handler(*message);
    }
}

}  // namespace

void OnLoginAccepted(ServerTables& tables, CClientComm& connection) {
    connection.position = EnterLobby(tables, connection);
    connection.channel = CClientComm::kInLobby;
    // Comes after EnterLobby, so that the newcomer is counted and gets the counts as well.
    SendLobbyCounts(tables);
    tables.Dialog().SetUserLine(
        connection.Slot(),
        FormatString("#%d %s", connection.Slot(), EscapeControlBytes(connection.Name()).c_str()));
}

void DispatchMessage(ServerTables& tables, CClientComm& connection, protocol::ByteSpan message) {
    namespace op = protocol::opcode;
    // The message must hold at least one byte, its opcode.
    switch (message[0]) {
        case op::kCreateChannel:
            IfValid<protocol::CreateChannel>(message, LoggedIn(connection), [&](const auto& create) {
                OnCreateChannel(tables, connection, create);
            });
            break;
        case op::kDeleteChannel:
            IfValid<protocol::DeleteChannel>(message, LoggedIn(connection), [&](const auto& remove) {
                OnDeleteChannel(tables, connection, remove.channel);
            });
            break;
        case op::kEnterChannel:
            // Lobby only: a participant has to leave its channel before it can enter another.
            IfValid<protocol::EnterChannel>(message, InLobby(connection), [&](const auto& enter) {
                OnEnterChannel(tables, connection, enter);
            });
            break;
        case op::kLeaveChannel:
            if (LoggedIn(connection) && protocol::LeaveChannel::Read(message)) {
                OnLeaveChannel(tables, connection);
            }
            break;
        case op::kChat:
            IfValid<protocol::Chat>(message, LoggedIn(connection),
                                    [&](const auto& chat) { OnChat(tables, connection, chat); });
            break;
        case op::kUnitSnapshot:
        case op::kAttack:
        case op::kEffect:
        case op::kCourse:
        case op::kSupplyRequest:
        case op::kCreateUnit:
            // These go to the battle undecoded, with the position the server gave the connection
            // as the sender.
            if (InChannel(connection)) {
                if (CChannel* channel = tables.Channel(connection.channel)) {
                    channel->Battle().HandleMessage(connection.position, message);
                }
            }
            break;
        default:
            break;
    }
}

void OnConnectionEnd(ServerTables& tables, CClientComm& connection) {
    // A connection that never logged in has no place to give up, and LeaveLobby does nothing for
    // one that is already off the lobby list.
    if (InLobby(connection)) {
        LeaveLobby(tables, connection);
    } else if (InChannel(connection)) {
        DepartFromChannel(tables, connection);
    }
    SendLobbyCounts(tables);
}

}  // namespace skarn::server
