#pragma once

namespace skarn::server {

class ServerTables;
class CClientComm;

// Puts the connection into the lobby: it meets the members and learns the channels; its place,
// or -1 when the lobby is full.
int EnterLobby(ServerTables& tables, CClientComm& connection);
// Takes the connection out of the lobby list, if it is listed.
void LeaveLobby(ServerTables& tables, CClientComm& connection);
// The head counts of the lobby and of every channel's teams, to every lobby member.
void SendLobbyCounts(ServerTables& tables);

}  // namespace skarn::server
