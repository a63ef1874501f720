#pragma once

#include "common/protocol/opcodes.h"

namespace skarn::server {

class ServerTables;
class CClientComm;

// What the lobby and the channels do for the connection layer, on the connection's own thread.

// After an accepted login: the connection enters the lobby and everybody there learns of it.
void OnLoginAccepted(ServerTables& tables, CClientComm& connection);
// One framed message, dispatched by opcode and the connection's state; the rest is ignored.
void DispatchMessage(ServerTables& tables, CClientComm& connection, protocol::ByteSpan message);
// The connection ends: it leaves the lobby or its channel, and the lobby gets the new counts.
void OnConnectionEnd(ServerTables& tables, CClientComm& connection);

}  // namespace skarn::server
