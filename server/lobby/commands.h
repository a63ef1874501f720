#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skarn::server {

class ServerTables;
class CClientComm;

// A command text split into its first word (up to the first blank) and the comma-separated
// arguments after it.
struct CommandWords {
    std::string name;
    std::vector<std::string> arguments;
};
CommandWords SplitCommand(std::string_view text);
// A decimal number with nothing else but blanks around it.
std::optional<int> ReadDecimal(std::string_view text);

// A command of a user (connection) or of the operator (nullptr) at the given level. A command that
// does not exist at that level or lacks arguments does nothing. For the operator, a text without
// "/" is an announcement to every connection.
void Command(ServerTables& tables, CClientComm* connection, int level, std::string_view text);

}  // namespace skarn::server
