#include "server/lobby/commands.h"

#include "common/text/text_table.h"
#include "server/net/client_comm.h"
#include "server/net/server_tables.h"

namespace skarn {
namespace {

constexpr char kCommandPrefix = '/';

// The operator's text without "/": a server chat line to every connection that exists.
void Announce(ServerTables& tables, std::string_view text) {
    const protocol::Bytes line =
        protocol::Encode(protocol::ChatLine{.sender = 0,
                                            .kind = protocol::kChatLineServerMessage,
                                            .name = std::string(text::kServerAnnouncerName),
                                            .text = std::string(text)});
    for (int slot = 0; slot < CClientComm::kLoginSlots; ++slot) {
        if (CClientComm* connection = tables.Connection(slot)) {
            connection->SendMessage(line);
        }
    }
}

}  // namespace

CommandWords SplitCommand(std::string_view text) {
    CommandWords words;
    const size_t blank = text.find(' ');
    words.name = text.substr(0, blank);
    if (blank == std::string_view::npos || blank + 1 == text.size()) {
        return words;
    }
    std::string_view rest = text.substr(blank + 1);
    while (true) {
        const size_t comma = rest.find(',');
        words.arguments.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return words;
}

void Command(ServerTables& tables, CClientComm* connection, int level, std::string_view text) {
    if (text.empty()) {
        return;
    }
    if (connection == nullptr && text.front() != kCommandPrefix) {
        Announce(tables, text);
        return;
    }
    const CommandWords words = SplitCommand(text);
    if (level == CClientComm::kLevelOperator && words.name == "/open") {
        tables.Open();
    } else if (level == CClientComm::kLevelOperator && words.name == "/close") {
        tables.Close();
    }
}

}  // namespace skarn
