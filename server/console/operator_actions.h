#pragma once

#include <optional>
#include <string_view>

namespace skarn::server {

class ServerTables;

// What the operator's controls do, whichever console shows them.

// The longest command line, in bytes.
inline constexpr size_t kMaxCommandLineBytes = 255;

// The command line's text (Shift-JIS): empty does nothing, anything else goes to the command handler
// with the operator's level.
void SubmitCommandLine(ServerTables& tables, std::string_view cp932);
// The Open / Close button.
void ToggleOpen(ServerTables& tables);
// The Kick button with the selected line of the user list, if any.
void KickSelected(ServerTables& tables, std::optional<int> selectedLine);
// The Ban button: a permanent ban of the selected connection's address, which kicks it.
void BanSelected(ServerTables& tables, std::optional<int> selectedLine);

}  // namespace skarn::server
