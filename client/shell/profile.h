#pragma once

// A profile (INI) file read the way the Windows profile functions read it: sections and keys match
// without regard to ASCII case, the first section and the first key of a name win, values lose the
// blanks around them and one pair of enclosing quotes, and a missing file, section or key yields the
// caller's default. The file is only read, never written.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skarn::client {

class CProfile {
public:
    // An unreadable or missing file gives an empty profile.
    static CProfile Load(const std::string& path);
    static CProfile Parse(std::string_view contents);

    // The value cut to bufferBytes - 1 bytes, as a buffer of that size receives it; the default
    // when the key is missing or has no "=".
    std::string GetString(std::string_view section, std::string_view key, std::string_view fallback,
                          size_t bufferBytes) const;
    // A decimal number with an optional sign, or hexadecimal after "0x", read up to the first
    // other character (0 when none); the default when the key is missing or its value empty.
    int GetInt(std::string_view section, std::string_view key, int fallback) const;

private:
    struct Entry {
        std::string key;
        std::string value;
        bool hasValue = false;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Entry* Find(std::string_view section, std::string_view key) const;

    std::vector<Section> sections_;
};

}  // namespace skarn::client
