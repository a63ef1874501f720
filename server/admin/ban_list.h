#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "server/admin/address_range.h"

namespace skarn::server {

inline constexpr char kBanFile[] = "./ban.txt";

// The banned address ranges, kept in a file of one ban a line ("address/bits expiry reason", the
// expiry in Unix seconds, 0 for permanent). Every change rewrites the whole file atomically, so a
// crash never leaves half a list. Times are Unix seconds; any thread may call.
class BanList {
public:
    struct Ban {
        AddressRange range;
        int64_t expiry = 0;
        std::string reason;
        bool Permanent() const { return expiry == 0; }
        bool Expired(int64_t now) const { return !Permanent() && expiry <= now; }
    };
    enum class Change { kSaved, kNotSaved, kNotFound };

    // Replaces the list with the file's (none when it is missing) and rewrites that file from then
    // on (before the first Load, changes stay in memory). Each malformed line is skipped and named to
    // `skipped` by its 1-based number.
    void Load(const std::filesystem::path& file, const std::function<void(int line)>& skipped);

    bool IsBanned(uint32_t address, int64_t now) const;
    // Adds the ban, replacing one of the same range; expired bans leave the file with this change.
    // kNotSaved: the file could not be rewritten, the ban holds until the server stops.
    Change Add(Ban ban, int64_t now);
    Change Remove(const AddressRange& range, int64_t now);
    // The bans in force.
    std::vector<Ban> List(int64_t now) const;

    // One file line without its line feed; empty when the line does not hold a ban.
    static std::optional<Ban> ParseLine(std::string_view line);
    static std::string FormatLine(const Ban& ban);

private:
    Change SaveLocked(int64_t now);

    mutable std::mutex lock_;
    std::filesystem::path file_;
    std::vector<Ban> bans_;
};

// Writes the text to a temporary file beside the target, flushes it to the disk and renames it over
// the target, so that the target holds either the old or the new text. False on any failure.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view text);

}  // namespace skarn::server
