#pragma once

#include "common/protocol/opcodes.h"

namespace skarn::server {

class ServerTables;
class CClientComm;

// Where a connection's messages go: the lobby, its channel, or its channel's battle, on the
// connection's own thread.

// After an accepted login: the connection enters the lobby and everybody there learns of it.
void OnLoginAccepted(ServerTables& tables, CClientComm& connection);
// One framed message, read as the message its opcode names and handed on when the connection's state
// allows it and its indexes are in range; the rest is ignored.
void DispatchMessage(ServerTables& tables, CClientComm& connection, protocol::ByteSpan message);
// The connection ends: it leaves the lobby or its channel, and the lobby gets the new counts.
void OnConnectionEnd(ServerTables& tables, CClientComm& connection);

}  // namespace skarn::server
