#pragma once

// The lobby's chat log as text: how a received chat line is laid out, how the log sheds its oldest
// lines, and how it is saved to a file.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace skarn::client {

namespace chat_log {

// The log holds at most this many bytes before a new block is appended.
inline constexpr size_t kLogLimit = 24576;
// A formatted block never exceeds this many bytes, however many line breaks the text holds.
inline constexpr size_t kBlockLimit = kLogLimit;

// One line per carriage return of the text, each as "name : line" and CR LF. Lines that do not fit
// into kBlockLimit are cut off.
std::string FormatBlock(std::string_view senderName, std::string_view text);

// Drops whole lines from the front while the log is longer than kLogLimit.
void Trim(std::string& log);

// "%m%d_%H%M.txt" of the local time.
std::string FileName(const std::tm& localTime);

// Writes the text, replacing a file of that name; false when the file cannot be opened or written.
bool WriteFile(const std::filesystem::path& path, std::string_view text);

}  // namespace chat_log

}  // namespace skarn::client
