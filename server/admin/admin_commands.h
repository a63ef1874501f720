#pragma once

namespace skarn::server {

class ServerTables;
class CClientComm;
struct CommandWords;

// "/ban", "/banip", "/unban", "/bans", "/mute" and "/unmute" of an administrator or operator (issuer
// nullptr: the console). False when the words name none of them.
bool RunAdminCommand(ServerTables& tables, CClientComm* issuer, const CommandWords& words);

}  // namespace skarn::server
