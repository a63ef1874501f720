#pragma once

namespace skarn::server {

// SIGINT and SIGTERM ask the console to end as the window's close box does.
void InstallQuitSignalHandlers();
bool QuitSignalled();

}  // namespace skarn::server
