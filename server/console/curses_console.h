#pragma once

namespace skarn::server {

class ServerTables;
class CServerDialog;

// The operator window on a terminal: title, log view, user list with a selection, command line,
// Open/Close and Kick. Runs until F10 or a quit signal.
void RunCursesConsole(ServerTables& tables, CServerDialog& dialog);

}  // namespace skarn::server
