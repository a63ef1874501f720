#pragma once

namespace skarn::server {

class ServerTables;

// Reads ./ban.txt into the ban list, logging each malformed line by number.
void LoadBanFile(ServerTables& tables);
// SIGHUP: reads ./setting.ini and ./ban.txt again; nobody is dropped.
void ReloadConfiguration(ServerTables& tables);

}  // namespace skarn::server
