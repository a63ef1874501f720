/*
 * Routes a connection's messages by its `channel` value: -2 before the login, -1 in the lobby, 0
 * and up in a channel. DispatchMessage hands the message to protocol::Dispatch with a
 * ConnectionMessages, whose On overloads check that state and drop silently what does not fit.
 * OnLoginAccepted moves the connection from -2 to -1, and OnConnectionEnd uses the same value to
 * choose what it must leave.
 */
#include "server/net/dispatch.h"

#include "common/protocol/dispatch.h"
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

// Holds for each message type that CChannelBattle::On accepts, so a new overload there is routed
// without a change here. The plain On overloads below win over the template for their own types.
template <typename Message>
concept BattleMessage = requires(CChannelBattle& battle, const Message& message) {
    battle.On(message, 0);
};

// The messages of one connection, each handled when the connection's state allows it.
class ConnectionMessages {
public:
    ConnectionMessages(ServerTables& tables, CClientComm& connection)
        : tables_(tables), connection_(connection) {}

    void On(const protocol::CreateChannel& create) {
        if (LoggedIn(connection_)) {
            OnCreateChannel(tables_, connection_, create);
        }
    }
    void On(const protocol::DeleteChannel& remove) {
        if (LoggedIn(connection_)) {
            OnDeleteChannel(tables_, connection_, remove.channel);
        }
    }
    void On(const protocol::EnterChannel& enter) {
        // Lobby only: a connection in a channel has to leave it before entering another.
        if (InLobby(connection_)) {
            OnEnterChannel(tables_, connection_, enter);
        }
    }
    void On(const protocol::LeaveChannel&) {
        if (LoggedIn(connection_)) {
            OnLeaveChannel(tables_, connection_);
        }
    }
    void On(const protocol::Chat& chat) {
        if (LoggedIn(connection_)) {
            OnChat(tables_, connection_, chat);
        }
    }
    // Battle traffic goes to the battle of the connection's channel.
    template <BattleMessage Message>
    void On(const Message& message) {
        if (!InChannel(connection_)) {
            return;
        }
        // Without a channel under that number the message is dropped.
        if (CChannel* channel = tables_.Channel(connection_.channel)) {
            channel->Battle().On(message, connection_.position);
        }
    }

private:
    ServerTables& tables_;
    CClientComm& connection_;
};

}  // namespace

void OnLoginAccepted(ServerTables& tables, CClientComm& connection) {
    // The position is stored before the channel, so a thread that sees kInLobby also finds the
    // lobby position set.
    connection.position = EnterLobby(tables, connection);
    connection.channel = CClientComm::kInLobby;
    SendLobbyCounts(tables);
    // The name comes from the client, so its control bytes are escaped before display; slot 7 with
    // the name "Ann" shows as "#7 Ann".
    tables.Dialog().SetUserLine(
        connection.Slot(),
        FormatString("#%d %s", connection.Slot(), EscapeControlBytes(connection.Name()).c_str()));
}

void DispatchMessage(ServerTables& tables, CClientComm& connection, protocol::ByteSpan message) {
    protocol::Dispatch(protocol::Direction::kToServer, message, ConnectionMessages(tables, connection));
}

void OnConnectionEnd(ServerTables& tables, CClientComm& connection) {
    // A connection that never logged in has -2 and matches neither branch, so there is nothing to
    // leave.
    if (InLobby(connection)) {
        LeaveLobby(tables, connection);
    } else if (InChannel(connection)) {
        DepartFromChannel(tables, connection);
    }
    SendLobbyCounts(tables);
}

}  // namespace skarn::server
