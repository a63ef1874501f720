#pragma once

namespace skarn::server {

// SIGINT and SIGTERM ask the console to end as the window's close box does; SIGHUP asks for a reload.
void InstallQuitSignalHandlers();
bool QuitSignalled();
// True once after each SIGHUP, which asks for the settings and the ban list to be read again.
bool TakeReloadRequest();

}  // namespace skarn::server
