/*
 * Parses INI text once into an ordered list of sections and entries, then answers lookups from
 * that list. Load reads the whole file and hands it to Parse; GetString and GetInt both go through
 * Find and strip quotes only when a value is read. Malformed lines are skipped or kept without a
 * value, so parsing reports no error.
 */
#include "client/shell/profile.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace skarn::client {

namespace {

// The carriage return is here so that lines ending in CR LF lose it along with their blanks.
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Both ends must carry the same quote character, and a lone quote stays. Blanks inside the quotes
// survive, since the value was trimmed before.
std::string_view StripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Above both bases, so the caller's digit test ends the number here.
    return 99;
}

}  // namespace

CProfile CProfile::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    return Parse(contents.str());
}

CProfile CProfile::Parse(std::string_view contents) {
    CProfile profile;
    // Lines before the first section belong to a section without a name.
    profile.sections_.push_back({});
    size_t start = 0;
    // The test includes the end of the text, which gives at most one extra, empty line. For "a=1"
    // without a newline, end is 3 and start becomes 4, which ends the loop.
    while (start <= contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string_view::npos) {
            end = contents.size();
        }
        const std::string_view line = Trim(contents.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // A header without its bracket is dropped, and the keys after it go on joining the
            // section before.
            if (close != std::string_view::npos) {
                profile.sections_.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
            }
            continue;
        }
        const size_t equals = line.find('=');
        Entry entry;
        // Without an equals sign the count is npos and the whole line becomes the key. Only the
        // first sign splits: "a=b=c" gives key "a" and value "b=c".
        entry.key = std::string(Trim(line.substr(0, equals)));
        if (equals != std::string_view::npos) {
            entry.value = std::string(Trim(line.substr(equals + 1)));
            entry.hasValue = true;
        }
        profile.sections_.back().entries.push_back(std::move(entry));
    }
    return profile;
}

const CProfile::Entry* CProfile::Find(std::string_view section, std::string_view key) const {
    for (const Section& candidate : sections_) {
        if (!SameName(candidate.name, section)) {
            continue;
        }
        for (const Entry& entry : candidate.entries) {
            if (SameName(entry.key, key)) {
                return &entry;
            }
        }
        // A later section of the same name is not searched, even when this one lacks the key.
        return nullptr;
    }
    return nullptr;
}

std::string CProfile::GetString(std::string_view section, std::string_view key, std::string_view fallback,
                                size_t bufferBytes) const {
    const Entry* entry = Find(section, key);
    const std::string_view value = entry != nullptr && entry->hasValue ? StripQuotes(entry->value) : fallback;
    // Without this test, bufferBytes - 1 would wrap to the largest size and return the value
    // uncut.
    if (bufferBytes == 0) {
        return {};
    }
    return std::string(value.substr(0, bufferBytes - 1));
}

int CProfile::GetInt(std::string_view section, std::string_view key, int fallback) const {
    const Entry* entry = Find(section, key);
    if (entry == nullptr || !entry->hasValue) {
        return fallback;
    }
    std::string_view value = StripQuotes(entry->value);
    if (value.empty()) {
        return fallback;
    }
    bool negative = false;
    // The sign goes before the base prefix is looked for, so "-0x10" reads as -16.
    if (value.front() == '-' || value.front() == '+') {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    int base = 10;
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        base = 16;
        value.remove_prefix(2);
    }
    // The number wraps at 32 bits, as the unsigned result of the profile call does.
    uint32_t number = 0;
    // "12ab" stops at the a and gives 12, while "0x12ab" takes all four digits.
    for (char c : value) {
        const int digit = DigitValue(c);
        if (digit >= base) {
            break;
        }
        number = number * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    // Negating as unsigned avoids signed overflow: 5 becomes 4294967291, which converts to -5.
    return static_cast<int>(negative ? 0u - number : number);
}

}  // namespace skarn::client
