#pragma once

namespace skarn::server {

class ServerTables;
struct ServerSettings;

// The process-wide language of the server's own texts.
void ApplyLanguage(const ServerSettings& settings);
// Reads ./ban.txt into the ban list, logging each malformed line by number.
void LoadBanFile(ServerTables& tables);
// SIGHUP: reads ./setting.ini and ./ban.txt again; nobody is dropped. Send limits and the login
// deadline hold for connections accepted afterwards.
void ReloadConfiguration(ServerTables& tables);

}  // namespace skarn::server
