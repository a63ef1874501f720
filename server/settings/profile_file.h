#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace skarn::server {

// Reads one value from an INI-style profile file: "[Section]" headers and "Key=Value" lines.
// Section and key names match without regard to case; the value loses surrounding blanks and one
// pair of enclosing quotes. Empty when the file, the section or the key is missing.
std::optional<std::string> ReadProfileString(const std::filesystem::path& file, std::string_view section,
                                             std::string_view key);

}  // namespace skarn::server
