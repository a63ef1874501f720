/*
 * Parses a command text and runs it as far as the sender's level allows. Command splits the text
 * with SplitCommand and walks one chain of conditions on level, name and arguments, so the first
 * match wins. What the chain does not handle goes to RunAdminCommand from administrator level up
 * and is dropped below it. A null connection stands for the operator, so the branches that change
 * a connection's level require a real one.
 */
#include "server/lobby/commands.h"

#include <charconv>
#include <mutex>
#include <random>

#include "server/admin/admin_actions.h"
#include "server/admin/admin_commands.h"
#include "server/lobby/channel.h"
#include "server/lobby/lobby.h"
#include "server/lobby/server_texts.h"
#include "server/log/server_log.h"
#include "server/net/client_comm.h"
#include "server/net/server_tables.h"

namespace skarn::server {
namespace {

constexpr char kCommandPrefix = '/';
constexpr int kDiceMax = 1000;
constexpr int kListEntriesPerLine = 3;

// Each thread has its own generator, seeded at its first roll, so rolls on different threads share
// no state and need no lock.
std::mt19937& ThreadRandom() {
    thread_local std::mt19937 generator(static_cast<unsigned>(std::random_device{}()));
    return generator;
}

bool IsUser(int level) {
    return level < CClientComm::kLevelAdministrator;
}
// The range stops short of the operator level, so a command tested with this is not open to the
// operator.
bool IsAdministrator(int level) {
    return level >= CClientComm::kLevelAdministrator && level < CClientComm::kLevelOperator;
}
bool IsAdministratorOrOperator(int level) {
    return level >= CClientComm::kLevelAdministrator;
}
bool IsOperator(int level) {
    return level == CClientComm::kLevelOperator;
}

void RollDice(ServerTables& tables, CClientComm& connection) {
    // Both ends count, so a roll has 1001 possible results, from 0 to 1000.
    const int roll = std::uniform_int_distribution<int>(0, kDiceMax)(ThreadRandom());
    const std::string text = FormatString(text::kDiceResult.c_str(), connection.Name().c_str(), roll);
    tables.Lobby().Broadcast(protocol::Encode(
        protocol::ChatLine{.sender = 0, .kind = protocol::kChatLineServerMessage, .name = {}, .text = text}));
}

void LockChannel(ServerTables& tables, CClientComm* connection, const std::string& argument) {
    const std::optional<int> number = ReadDecimal(argument);
    // Channel numbers in commands start at 1, the table at 0: number 1 is index 0, and kChannels
    // itself is still valid.
    if (!number || *number < 1 || *number > protocol::kChannels) {
        return;
    }
    // Held from the lookup until the channel is locked, since OnDeleteChannel destroys channels
    // under this lock.
    std::lock_guard tableLock(tables.TableLock());
    if (CChannel* channel = tables.Channel(*number - 1)) {
        channel->Lock();
        tables.Reply(connection, text::kChannelLockedReply.c_str(), *number);
    }
}

void ListConnections(ServerTables& tables, CClientComm* connection) {
    // The client gets the names as they are; the log and the operator see them escaped.
    std::string line;
    std::string logged;
    int entries = 0;
    for (int slot = 0; slot < CClientComm::kLoginSlots; ++slot) {
        CClientComm* listed = tables.Connection(slot);
        if (listed == nullptr || !listed->Active()) {
            continue;
        }
        if (entries > 0) {
            line += '\t';
            logged += '\t';
        }
        const std::string name = listed->Name();
        line += FormatString("%d:%s", slot, name.c_str());
        logged += FormatString("%d:%s", slot, EscapeControlBytes(name).c_str());
        // A full line goes out at once and a new one starts: seven active connections give lines
        // of 3, 3 and 1 entries, the short one sent after the loop.
        if (++entries == kListEntriesPerLine) {
            tables.ReplyLoggedAs(connection, line, logged);
            line.clear();
            logged.clear();
            entries = 0;
        }
    }
    if (entries > 0) {
        tables.ReplyLoggedAs(connection, line, logged);
    }
}

}  // namespace

// Takes the blanks off both ends, then demands that from_chars use up the rest: " 12 " gives 12,
// while "12a", "+5", an empty text or a number too large for int gives nothing. "-3" gives -3, so
// the range is left to the caller.
std::optional<int> ReadDecimal(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Only the first blank and the commas separate: "/x a, b" gives the name "/x" and the arguments
// "a" and " b", blank included. "/x " gives no argument, "/x a," gives "a" and an empty one.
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
        AnnounceToAll(tables, text);
        return;
    }
    const CommandWords words = SplitCommand(text);
    const std::string& name = words.name;
    const auto& arguments = words.arguments;
    const auto settings = tables.Settings();
    const std::string& bossCommand = settings->bossCommand;
    const bool user = connection != nullptr && IsUser(level);

    if (user && !bossCommand.empty() && name == bossCommand) {
        connection->level = CClientComm::kLevelBossFleet;
        tables.ReplySentOnly(connection, "%s", text::kBossWelcome.c_str());
    } else if (user && name == "/login" && !arguments.empty()) {
        const std::string& password = settings->password;
        // Without a password in the settings nobody becomes administrator this way.
        if (!password.empty() && arguments[0] == password) {
            connection->level = CClientComm::kLevelAdministrator;
            tables.Reply(connection, "%s", text::kAdministratorMode.c_str());
        }
    } else if (user && name == "/dice") {
        // OnChat passes commands on before its own mute test, and a roll is broadcast to the
        // lobby, so the mute is tested here.
        if (!SilencedByMute(tables, *connection)) {
            RollDice(tables, *connection);
        }
    } else if (connection != nullptr && IsAdministrator(level) && name == "/boss" && !arguments.empty()) {
        if (arguments[0] == "on") {
            connection->level = CClientComm::kLevelBossFleet;
            tables.ReplySentOnly(connection, "%s", text::kBossModeOn.c_str());
        } else if (arguments[0] == "off") {
            connection->level = CClientComm::kLevelAdministrator;
            tables.Reply(connection, "%s", text::kBossModeOff.c_str());
        }
    } else if (IsOperator(level) && name == "/open") {
        tables.Open();
    } else if (IsOperator(level) && name == "/close") {
        tables.Close();
    } else if (IsAdministratorOrOperator(level) && name == "/lock" && !arguments.empty()) {
        LockChannel(tables, connection, arguments[0]);
    } else if (IsAdministratorOrOperator(level) && name == "/kick" && !arguments.empty()) {
        if (const auto slot = ReadDecimal(arguments[0])) {
            KickConnection(tables, *slot, connection);
        }
    } else if (IsAdministratorOrOperator(level) && name == "/list") {
        ListConnections(tables, connection);
    } else if (IsAdministratorOrOperator(level)) {
        // Also reached by names above whose conditions failed, such as "/lock" without an argument
        // or "/open" from an administrator.
        RunAdminCommand(tables, connection, words);
    }
}

}  // namespace skarn::server
