/*
 * Each call opens the file and scans it line by line until the first match, so nothing is cached
 * and edits show at the next call. If a key occurs twice, the first one counts; a section may be
 * split over several headers of the same name.
 */
#include "server/settings/profile_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace skarn::server {
namespace {

// Returns a view into the argument, which must outlive it. Stripping '\r' matters because the file
// is read in binary mode.
std::string_view Trim(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The casts are needed because std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<std::string> ReadProfileString(const std::filesystem::path& file, std::string_view section,
                                             std::string_view key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() == ';') {
            continue;
        }
        if (text.front() == '[') {
            const size_t close = text.find(']');
            // A header without ']' ends the current section and opens none.
            inSection = close != std::string_view::npos && SameName(Trim(text.substr(1, close - 1)), section);
            continue;
        }
        const size_t equals = text.find('=');
        if (!inSection || equals == std::string_view::npos || !SameName(Trim(text.substr(0, equals)), key)) {
            continue;
        }
        // Only the first '=' splits the line: "Key=a=b" gives "a=b".
        std::string_view value = Trim(text.substr(equals + 1));
        // The length check keeps a lone quote from matching itself.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
    }
    return std::nullopt;
}

}  // namespace skarn::server
