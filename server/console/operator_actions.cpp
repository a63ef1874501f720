/*
 * Turns operator input into calls on the server: text and bans go through the command handler at
 * operator level, while kicking and opening or closing act on the tables directly.
 */
#include "server/console/operator_actions.h"

#include "common/text/text.h"
#include "server/lobby/commands.h"
#include "server/net/client_comm.h"
#include "server/net/server_tables.h"

namespace skarn::server {

void SubmitCommandLine(ServerTables& tables, std::string_view cp932) {
    // Lines from standard input arrive with no length limit of their own, so the cut is made here.
    const std::string_view text = CText::Cut(cp932, kMaxCommandLineBytes);
    if (text.empty()) {
        return;
    }
    Command(tables, nullptr, CClientComm::kLevelOperator, text);
}

void ToggleOpen(ServerTables& tables) {
    if (tables.IsOpen()) {
        tables.Close();
    } else {
        tables.Open();
    }
}

void BanSelected(ServerTables& tables, std::optional<int> selectedLine) {
    if (selectedLine) {
        Command(tables, nullptr, CClientComm::kLevelOperator, "/ban " + std::to_string(*selectedLine));
    }
}

void KickSelected(ServerTables& tables, std::optional<int> selectedLine) {
    if (selectedLine) {
        tables.Kick(*selectedLine);
    }
}

}  // namespace skarn::server
