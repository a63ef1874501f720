#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/admin/address_range.h"

namespace skarn::server {

class ServerTables;
class CClientComm;

// The operator's actions on connections, bans and mutes, shared by chat commands, both consoles and
// the HTTP endpoint. Durations are in minutes, 0 meaning permanent (bans) or until lifted (mutes).

// Who acted, as the log names them: "#slot name" for a connection, "console" for nullptr.
std::string ActorName(const CClientComm* issuer);
inline constexpr char kHttpActor[] = "http";

enum class AdminStatus {
    kDone,
    // No connection in the slot.
    kNoConnection,
    // The issuer named its own slot.
    kOwnConnection,
    // No such ban.
    kNotFound,
    kNotMuted,
    // Done in memory, but the ban file could not be rewritten.
    kNotSaved,
};
// A short English text for replies.
const char* StatusText(AdminStatus status);

// The connection of a login slot (0..119) that is active, or nullptr.
CClientComm* ActiveConnection(ServerTables& tables, int slot);

AdminStatus KickConnection(ServerTables& tables, int slot, const CClientComm* issuer);
// Bans the address of the slot's connection and kicks every connection from it.
AdminStatus BanConnection(ServerTables& tables, const CClientComm* issuer, const std::string& actor, int slot,
                          int minutes, const std::string& reason);
// Bans the range and kicks every connection already in it.
AdminStatus BanRange(ServerTables& tables, const std::string& actor, const AddressRange& range, int minutes,
                     const std::string& reason);
AdminStatus Unban(ServerTables& tables, const std::string& actor, const AddressRange& range);
// One line per ban in force: "address/bits", minutes left or "permanent", the reason.
std::vector<std::string> BanLines(ServerTables& tables);

AdminStatus MuteConnection(ServerTables& tables, const CClientComm* issuer, const std::string& actor,
                           int slot, int minutes);
AdminStatus UnmuteConnection(ServerTables& tables, const std::string& actor, int slot);
// True when the connection's address is muted; tells him so, at most once in the notice interval.
bool SilencedByMute(ServerTables& tables, CClientComm& connection);

// A server chat line (Shift-JIS) to every connection.
void AnnounceToAll(ServerTables& tables, std::string_view cp932);

}  // namespace skarn::server
