#pragma once

namespace skarn::server {

class ServerTables;
class CServerDialog;

// The console without a screen: the log view goes to standard output in UTF-8.
void ShowLogOnStandardOutput(CServerDialog& dialog);

// Takes each line of standard input as a command-line entry until a quit signal; end of input
// leaves the server running.
void RunHeadlessConsole(ServerTables& tables);

}  // namespace skarn::server
