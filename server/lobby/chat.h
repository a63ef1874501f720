#pragma once

#include "common/protocol/messages.h"

namespace skarn::server {

class ServerTables;
class CClientComm;

// A Chat from a member of the lobby or of a channel: a lobby text beginning with "/" is a command,
// "/owata" in a channel destroys the sender's units, anything else is relayed.
void OnChat(ServerTables& tables, CClientComm& connection, const protocol::Chat& chat);

}  // namespace skarn::server
