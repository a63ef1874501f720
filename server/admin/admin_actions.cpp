/*
 * Carries out kicks, bans and mutes on ServerTables and reports each outcome as an AdminStatus,
 * which StatusText words for the reply. Actions on a slot first go through ActiveConnection, and
 * all but unmuting refuse the issuer's own connection. A ban by slot becomes a one-address
 * BanRange, which stores the ban, logs it and then kicks. Mutes are kept by peer address, and
 * SilencedByMute looks them up there. Bans expire by Unix time in seconds, while mutes use
 * MuteList::Clock.
 */
#include "server/admin/admin_actions.h"

#include <chrono>
#include <ctime>

#include "server/lobby/server_texts.h"
#include "server/log/server_log.h"
#include "server/net/client_comm.h"
#include "server/net/server_tables.h"

namespace skarn::server {
namespace {

constexpr int64_t kSecondsPerMinute = 60;

int64_t UnixNow() {
    return static_cast<int64_t>(std::time(nullptr));
}

// Peer addresses are in network order and ranges in host order, hence the conversion before the
// test. No issuer is passed in, so a range that covers the issuer's own address kicks him too.
void KickEveryConnectionIn(ServerTables& tables, const AddressRange& range) {
    for (int slot = 0; slot < CClientComm::kSlots; ++slot) {
        CClientComm* connection = tables.Connection(slot);
        if (connection != nullptr && connection->Active() &&
            range.Contains(HostOrder(connection->PeerAddress()))) {
            tables.Kick(slot);
        }
    }
}

std::string ConnectionText(const CClientComm& connection) {
    return FormatString("#%d %s (%s)", connection.Slot(), connection.Name().c_str(),
                        connection.PeerAddressText().c_str());
}

// Whole minutes, rounded up so that a ban in force never shows 0.
int64_t MinutesLeft(int64_t seconds) {
    // 60 seconds give 119 / 60 = 1, and 61 give 120 / 60 = 2.
    return (seconds + kSecondsPerMinute - 1) / kSecondsPerMinute;
}

}  // namespace

std::string ActorName(const CClientComm* issuer) {
    if (issuer == nullptr) {
        return "console";
    }
    return FormatString("#%d %s", issuer->Slot(), issuer->Name().c_str());
}

const char* StatusText(AdminStatus status) {
    switch (status) {
        case AdminStatus::kDone:
            return "done";
        case AdminStatus::kNoConnection:
            return "no connection in that slot";
        case AdminStatus::kOwnConnection:
            return "that is your own connection";
        case AdminStatus::kNotFound:
            return "no such ban";
        case AdminStatus::kNotMuted:
            return "not muted";
        case AdminStatus::kNotSaved:
            return "done, but ban.txt could not be written: the change is lost at restart";
    }
    // Reached only by a value outside the enum. Without a default case, a compiler can warn when a
    // new status has no text.
    return "";
}

CClientComm* ActiveConnection(ServerTables& tables, int slot) {
    // The slot may be a number somebody typed, so it is bounded before the table lookup. Out of
    // range looks the same to callers as an empty slot.
    if (slot < 0 || slot >= CClientComm::kLoginSlots) {
        return nullptr;
    }
    CClientComm* connection = tables.Connection(slot);
    return connection != nullptr && connection->Active() ? connection : nullptr;
}

AdminStatus KickConnection(ServerTables& tables, int slot, const CClientComm* issuer) {
    CClientComm* target = ActiveConnection(tables, slot);
    if (target == nullptr) {
        return AdminStatus::kNoConnection;
    }
    // The console's issuer is nullptr and target is not null here, so this refusal cannot hit the
    // console.
    if (target == issuer) {
        return AdminStatus::kOwnConnection;
    }
    tables.Kick(slot);
    return AdminStatus::kDone;
}

AdminStatus BanConnection(ServerTables& tables, const CClientComm* issuer, const std::string& actor, int slot,
                          int minutes, const std::string& reason) {
    CClientComm* target = ActiveConnection(tables, slot);
    if (target == nullptr) {
        return AdminStatus::kNoConnection;
    }
    if (target == issuer) {
        return AdminStatus::kOwnConnection;
    }
    return BanRange(tables, actor, AddressRange::Single(HostOrder(target->PeerAddress())), minutes, reason);
}

AdminStatus BanRange(ServerTables& tables, const std::string& actor, const AddressRange& range, int minutes,
                     const std::string& reason) {
    const int64_t now = UnixNow();
    // 0 marks a permanent ban, and a negative count would end up there too. The constant is 64
    // bits wide, so the product is as well: 5 minutes give now + 300.
    const int64_t expiry = minutes > 0 ? now + minutes * kSecondsPerMinute : 0;
    // The ban is in the list before anyone is kicked; the other way round, a kicked client could
    // return in between.
    const auto change = tables.Bans().Add({.range = range, .expiry = expiry, .reason = reason}, now);
    tables.Log().Log("Ban %s by %s", range.Text().c_str(), actor.c_str());
    KickEveryConnectionIn(tables, range);
    // By now the ban is in memory and the kicks are done, so kNotSaved reports only the file's
    // state, not a ban that failed.
    return change == BanList::Change::kSaved ? AdminStatus::kDone : AdminStatus::kNotSaved;
}

AdminStatus Unban(ServerTables& tables, const std::string& actor, const AddressRange& range) {
    const auto change = tables.Bans().Remove(range, UnixNow());
    // Leaves before the log line, so the log shows only bans that were really lifted, including
    // those whose removal was not saved.
    if (change == BanList::Change::kNotFound) {
        return AdminStatus::kNotFound;
    }
    tables.Log().Log("Unban %s by %s", range.Text().c_str(), actor.c_str());
    return change == BanList::Change::kSaved ? AdminStatus::kDone : AdminStatus::kNotSaved;
}

std::vector<std::string> BanLines(ServerTables& tables) {
    // One clock reading both selects the bans and gives their remaining time, so the two agree
    // within a listing.
    const int64_t now = UnixNow();
    std::vector<std::string> lines;
    for (const BanList::Ban& ban : tables.Bans().List(now)) {
        // Permanent is tested first because such a ban has expiry 0, which would give a negative
        // time left. A ban with 90 seconds to go shows "2 min".
        const std::string left =
            ban.Permanent() ? std::string("permanent")
                            : FormatString("%lld min", static_cast<long long>(MinutesLeft(ban.expiry - now)));
        lines.push_back(ban.range.Text() + " " + left + (ban.reason.empty() ? "" : " " + ban.reason));
    }
    return lines;
}

AdminStatus MuteConnection(ServerTables& tables, const CClientComm* issuer, const std::string& actor,
                           int slot, int minutes) {
    CClientComm* target = ActiveConnection(tables, slot);
    if (target == nullptr) {
        return AdminStatus::kNoConnection;
    }
    if (target == issuer) {
        return AdminStatus::kOwnConnection;
    }
    // Left empty, the duration means the mute lasts until it is lifted.
    std::optional<MuteList::Clock::duration> duration;
    if (minutes > 0) {
        duration = std::chrono::minutes(minutes);
    }
    // The key is the peer address as the socket holds it, not converted to host order as for bans.
    // Mute, Unmute and Check must all use this form to find the same entry. Other connections from
    // the same address are silenced as well.
    tables.Mutes().Mute(target->PeerAddress(), duration, MuteList::Clock::now());
    tables.Log().Log("Mute %s by %s", ConnectionText(*target).c_str(), actor.c_str());
    return AdminStatus::kDone;
}

AdminStatus UnmuteConnection(ServerTables& tables, const std::string& actor, int slot) {
    CClientComm* target = ActiveConnection(tables, slot);
    if (target == nullptr) {
        return AdminStatus::kNoConnection;
    }
    // Since mutes go by address, naming any active slot from that address lifts the mute, not just
    // the slot it was given for.
    if (!tables.Mutes().Unmute(target->PeerAddress())) {
        return AdminStatus::kNotMuted;
    }
    tables.Log().Log("Unmute %s by %s", ConnectionText(*target).c_str(), actor.c_str());
    return AdminStatus::kDone;
}

bool SilencedByMute(ServerTables& tables, CClientComm& connection) {
    const auto state = tables.Mutes().Check(connection.PeerAddress(), MuteList::Clock::now());
    if (!state) {
        return false;
    }
    // The notice does not affect the result: a muted connection gets true whether or not it is
    // told this time.
    if (state->notify) {
        if (state->remaining) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*state->remaining).count();
            // This text is itself the format string, so it must take exactly one long long. The
            // notice without a time goes through "%s" instead, where a percent sign in it stays
            // plain text.
            tables.ReplySentOnly(&connection, text::kMutedForNotice.c_str(),
                                 static_cast<long long>(MinutesLeft(seconds)));
        } else {
            tables.ReplySentOnly(&connection, "%s", text::kMutedNotice.c_str());
        }
    }
    return true;
}

void AnnounceToAll(ServerTables& tables, std::string_view cp932) {
    // Encoded once ahead of the loop, so each connection in a login slot is sent the same bytes.
    // The text is passed on unconverted and must already be Shift-JIS.
    const protocol::Bytes line =
        protocol::Encode(protocol::ChatLine{.sender = 0,
                                            .kind = protocol::kChatLineServerMessage,
                                            .name = std::string(text::kServerAnnouncerName),
                                            .text = std::string(cp932)});
    for (int slot = 0; slot < CClientComm::kLoginSlots; ++slot) {
        if (CClientComm* connection = tables.Connection(slot)) {
            connection->SendMessage(line);
        }
    }
}

}  // namespace skarn::server
