/*
 * Holds address bans in a vector and mirrors them to a text file. Load parses the lines into a
 * fresh vector and swaps it in; Add and Remove change the vector and rewrite the file from it
 * through SaveLocked, all under one hold of the lock. Lookups compare expiry times themselves, so
 * an expired ban may sit in memory until a later change prunes it.
 */
#include "server/admin/ban_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>

namespace skarn::server {
namespace {

// A write may take only part of the text, so the written prefix is dropped and the loop goes on
// with the rest. An interrupted call is repeated; a result of zero counts as failure, so the loop
// cannot spin.
bool WriteAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The rename is only durable once the folder's entry is on the disk too.
void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which stands for the working directory. Failures
    // are ignored here because the rename has already happened.
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// Reasons come from chat lines; a line feed in one would split the file line.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

}  // namespace

bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view text) {
    std::filesystem::path temporary = target;
    // The temporary name is fixed, so two calls for the same target must not overlap; BanList
    // calls this with its lock held.
    temporary += ".tmp";
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    const bool written = WriteAll(descriptor, text) && fsync(descriptor) == 0;
    // close comes first so that the descriptor is released even after a failed write; the rename
    // is reached only when everything before it succeeded.
    if (close(descriptor) != 0 || !written || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

std::optional<BanList::Ban> BanList::ParseLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    const size_t firstBlank = line.find(' ');
    const auto range = AddressRange::Parse(line.substr(0, firstBlank));
    if (!range || firstBlank == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(firstBlank + 1);
    const size_t secondBlank = rest.find(' ');
    const std::string_view expiryText = rest.substr(0, secondBlank);
    Ban ban{.range = *range, .expiry = 0, .reason = {}};
    const auto [end, error] =
        std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), ban.expiry);
    // The number must fill its whole field, so "12x" is refused, as are a negative or overflowing
    // expiry and two blanks in a row after the range.
    if (expiryText.empty() || error != std::errc() || end != expiryText.data() + expiryText.size() ||
        ban.expiry < 0) {
        return std::nullopt;
    }
    if (secondBlank != std::string_view::npos) {
        ban.reason = rest.substr(secondBlank + 1);
    }
    return ban;
}

std::string BanList::FormatLine(const Ban& ban) {
    std::string line = ban.range.Text() + " " + std::to_string(ban.expiry);
    if (!ban.reason.empty()) {
        line += " " + OneLine(ban.reason);
    }
    return line;
}

void BanList::Load(const std::filesystem::path& file, const std::function<void(int line)>& skipped) {
    std::vector<Ban> loaded;
    std::ifstream input(file, std::ios::binary);
    std::string line;
    // Blank lines are counted too, so the reported number matches what an editor shows.
    for (int number = 1; std::getline(input, line); ++number) {
        if (line.empty() || line == "\r") {
            continue;
        }
        if (auto ban = ParseLine(line)) {
            loaded.push_back(std::move(*ban));
        } else {
            skipped(number);
        }
    }
    // Taken only after parsing, so lookups do not wait for the disk, and the path and the list
    // change together.
    std::lock_guard lock(lock_);
    file_ = file;
    bans_ = std::move(loaded);
}

bool BanList::IsBanned(uint32_t address, int64_t now) const {
    std::lock_guard lock(lock_);
    return std::any_of(bans_.begin(), bans_.end(),
                       [&](const Ban& ban) { return !ban.Expired(now) && ban.range.Contains(address); });
}

BanList::Change BanList::Add(Ban ban, int64_t now) {
    std::lock_guard lock(lock_);
    std::erase_if(bans_, [&](const Ban& held) { return held.range == ban.range; });
    // Cleaned before it is stored, so the list in memory holds the same reason that FormatLine
    // writes.
    ban.reason = OneLine(std::move(ban.reason));
    bans_.push_back(std::move(ban));
    return SaveLocked(now);
}

BanList::Change BanList::Remove(const AddressRange& range, int64_t now) {
    std::lock_guard lock(lock_);
    // An expired ban counts as not found, and the file is then left alone.
    if (std::erase_if(bans_, [&](const Ban& held) { return held.range == range && !held.Expired(now); }) ==
        0) {
        return Change::kNotFound;
    }
    return SaveLocked(now);
}

std::vector<BanList::Ban> BanList::List(int64_t now) const {
    std::lock_guard lock(lock_);
    std::vector<Ban> inForce;
    std::copy_if(bans_.begin(), bans_.end(), std::back_inserter(inForce),
                 [&](const Ban& ban) { return !ban.Expired(now); });
    return inForce;
}

// The caller holds lock_. Without a file, the change in memory is all there is to do and counts as
// saved.
BanList::Change BanList::SaveLocked(int64_t now) {
    std::erase_if(bans_, [&](const Ban& ban) { return ban.Expired(now); });
    if (file_.empty()) {
        return Change::kSaved;
    }
    std::string text;
    for (const Ban& ban : bans_) {
        text += FormatLine(ban) + "\n";
    }
    return ReplaceFileAtomically(file_, text) ? Change::kSaved : Change::kNotSaved;
}

}  // namespace skarn::server
