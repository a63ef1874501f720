/*
 * Turns a split command line into one of the admin actions and answers the issuer. RunAdminCommand
 * picks the handler by name and makes an AdminCommand that lives for that one line. A handler
 * reads its arguments first and replies with the usage if one is missing or unreadable. Otherwise
 * it calls the action and passes the status to Report, which words the reply. The issuer may be
 * nullptr, which stands for the console.
 */
#include "server/admin/admin_commands.h"

#include <optional>
#include <string>

#include "server/admin/admin_actions.h"
#include "server/lobby/commands.h"
#include "server/net/server_tables.h"

namespace skarn::server {
namespace {

// The name serves both to match the command and to head its failure replies, so the two stay in
// step.
struct Usage {
    const char* name;
    const char* text;
};
constexpr Usage kBanUsage{"/ban", "/ban SLOT[,MINUTES[,REASON]]"};
constexpr Usage kBanIpUsage{"/banip", "/banip A.B.C.D[/BITS][,MINUTES[,REASON]]"};
constexpr Usage kUnbanUsage{"/unban", "/unban A.B.C.D[/BITS]"};
constexpr Usage kMuteUsage{"/mute", "/mute SLOT[,MINUTES]"};
constexpr Usage kUnmuteUsage{"/unmute", "/unmute SLOT"};

// The optional minutes argument: none or 0 is permanent; empty when it is not a number >= 0.
std::optional<int> MinutesArgument(const std::vector<std::string>& arguments, size_t index) {
    // A missing argument is a valid 0, while an unreadable or negative one is empty. Callers rely
    // on the difference: "/ban 5" bans permanently, "/ban 5,-1" gets the usage.
    if (arguments.size() <= index) {
        return 0;
    }
    const auto minutes = ReadDecimal(arguments[index]);
    return minutes && *minutes >= 0 ? minutes : std::nullopt;
}

// The reason runs to the end of the line: commas in it are its own.
std::string ReasonArgument(const std::vector<std::string>& arguments, size_t index) {
    // Puts back the commas at which the line was split: "rude" and "spam" become "rude,spam". With
    // no argument at index the reason is empty.
    std::string reason;
    for (size_t i = index; i < arguments.size(); ++i) {
        reason += (i > index ? "," : "") + arguments[i];
    }
    return reason;
}

std::string DurationText(int minutes) {
    return minutes > 0 ? "for " + std::to_string(minutes) + " min" : "permanently";
}

class AdminCommand {
public:
    AdminCommand(ServerTables& tables, CClientComm* issuer, const CommandWords& words)
        : tables_(tables), issuer_(issuer), arguments_(words.arguments), actor_(ActorName(issuer)) {}

    void Ban() {
        // Both values are read before anything is done, so a bad minutes argument leaves the
        // connection alone. "/ban 7,30,flood" bans the address in slot 7 for 30 minutes with the
        // reason "flood".
        const std::optional<int> slot = SlotArgument();
        const auto minutes = MinutesArgument(arguments_, 1);
        if (!slot || !minutes) {
            return ReplyUsage(kBanUsage);
        }
        Report(kBanUsage,
               BanConnection(tables_, issuer_, actor_, *slot, *minutes, ReasonArgument(arguments_, 2)),
               "Banned slot " + std::to_string(*slot) + " " + DurationText(*minutes));
    }

    void BanIp() {
        const std::optional<AddressRange> range = RangeArgument();
        const auto minutes = MinutesArgument(arguments_, 1);
        if (!range || !minutes) {
            return ReplyUsage(kBanIpUsage);
        }
        Report(kBanIpUsage, BanRange(tables_, actor_, *range, *minutes, ReasonArgument(arguments_, 2)),
               "Banned " + range->Text() + " " + DurationText(*minutes));
    }

    void UnbanIp() {
        const std::optional<AddressRange> range = RangeArgument();
        if (!range) {
            return ReplyUsage(kUnbanUsage);
        }
        Report(kUnbanUsage, Unban(tables_, actor_, *range), "Unbanned " + range->Text());
    }

    void List() {
        const auto lines = BanLines(tables_);
        if (lines.empty()) {
            tables_.Reply(issuer_, "No bans");
        }
        for (const std::string& line : lines) {
            // The line holds a reason somebody typed, so it is passed as an argument; as the
            // format, a percent sign in it would be read as a conversion.
            tables_.Reply(issuer_, "%s", line.c_str());
        }
    }

    void Mute() {
        const std::optional<int> slot = SlotArgument();
        const auto minutes = MinutesArgument(arguments_, 1);
        if (!slot || !minutes) {
            return ReplyUsage(kMuteUsage);
        }
        // Has its own wording instead of DurationText because a mute of 0 minutes can still be
        // lifted with /unmute.
        const std::string duration =
            *minutes > 0 ? "for " + std::to_string(*minutes) + " min" : "until unmuted";
        Report(kMuteUsage, MuteConnection(tables_, issuer_, actor_, *slot, *minutes),
               "Muted slot " + std::to_string(*slot) + " " + duration);
    }

    void Unmute() {
        const std::optional<int> slot = SlotArgument();
        if (!slot) {
            return ReplyUsage(kUnmuteUsage);
        }
        Report(kUnmuteUsage, UnmuteConnection(tables_, actor_, *slot),
               "Unmuted slot " + std::to_string(*slot));
    }

private:
    // Checks only that there is a number. The slot's range is left to ActiveConnection, so "/ban
    // 500" answers "no connection in that slot" and not the usage.
    std::optional<int> SlotArgument() const {
        if (arguments_.empty()) {
            return std::nullopt;
        }
        return ReadDecimal(arguments_[0]);
    }
    std::optional<AddressRange> RangeArgument() const {
        if (arguments_.empty()) {
            return std::nullopt;
        }
        return AddressRange::Parse(arguments_[0]);
    }

    void ReplyUsage(const Usage& usage) { tables_.Reply(issuer_, "Usage: %s", usage.text); }

    // The text in done is built before the outcome is known and is used only for kDone. Any other
    // status gives the command name and its text, as in "/mute: that is your own connection". That
    // includes kNotSaved, where the action did take effect.
    void Report(const Usage& usage, AdminStatus status, const std::string& done) {
        if (status == AdminStatus::kDone) {
            tables_.Reply(issuer_, "%s", done.c_str());
        } else {
            tables_.Reply(issuer_, "%s: %s", usage.name, StatusText(status));
        }
    }

    ServerTables& tables_;
    CClientComm* issuer_;
    // Refers to the caller's CommandWords, which must outlive this object.
    const std::vector<std::string>& arguments_;
    const std::string actor_;
};

}  // namespace

// True means the name was recognised, even if the reply was a usage line or a failure. False means
// nothing was done or answered, so the caller can treat the words as something else.
bool RunAdminCommand(ServerTables& tables, CClientComm* issuer, const CommandWords& words) {
    AdminCommand command(tables, issuer, words);
    if (words.name == kBanUsage.name) {
        command.Ban();
    } else if (words.name == kBanIpUsage.name) {
        command.BanIp();
    } else if (words.name == kUnbanUsage.name) {
        command.UnbanIp();
    } else if (words.name == "/bans") {
        // Takes no arguments and cannot fail, so it has no Usage entry.
        command.List();
    } else if (words.name == kMuteUsage.name) {
        command.Mute();
    } else if (words.name == kUnmuteUsage.name) {
        command.Unmute();
    } else {
        return false;
    }
    return true;
}

}  // namespace skarn::server
