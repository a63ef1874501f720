#pragma once

#include "common/protocol/messages.h"

namespace skarn::server {

class ServerTables;
class CClientComm;

// The channel requests of a logged-in connection. Every refusal is silent.
void OnCreateChannel(ServerTables& tables, CClientComm& connection, const protocol::CreateChannel& message);
void OnDeleteChannel(ServerTables& tables, CClientComm& connection, int index);
void OnEnterChannel(ServerTables& tables, CClientComm& connection, const protocol::EnterChannel& message);
// From a channel back into the lobby; from the lobby, off the lobby list.
void OnLeaveChannel(ServerTables& tables, CClientComm& connection);
// Takes the connection out of its channel, as a departure (leaving or the end of the connection).
void DepartFromChannel(ServerTables& tables, CClientComm& connection);

}  // namespace skarn::server
