#pragma once

namespace skarn {

// SIGINT and SIGTERM ask the console to end as the window's close box does.
void InstallQuitSignalHandlers();
bool QuitSignalled();

}  // namespace skarn
