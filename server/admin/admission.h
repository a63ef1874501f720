#pragma once

#include <cstdint>

namespace skarn::server {

class ServerTables;

// At accept, before the connection takes a slot or gets a byte: true when the address is banned,
// which is logged and counted; the caller closes the socket.
bool RefuseBanned(ServerTables& tables, uint32_t networkOrder);

}  // namespace skarn::server
