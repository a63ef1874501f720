/*
 * Lays out chat messages as log text, sheds old log lines and saves the log. FormatBlock turns one
 * message into complete lines ending in CR LF, and Trim relies on those line ends to remove whole
 * lines. The functions keep no state; the log belongs to the caller.
 */
#include "client/scenes/chat_log.h"

#include <array>
#include <cstdio>

#include "common/text/text.h"

namespace skarn::client {

namespace chat_log {

namespace {

constexpr char kSeparator[] = " : ";
constexpr char kLineBreak[] = "\r\n";
// The two characters without the terminating null, which sizeof would count as a third.
constexpr size_t kLineBreakBytes = 2;

}  // namespace

std::string FormatBlock(std::string_view senderName, std::string_view text) {
    std::string block;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\r', start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        std::string formatted = std::string(senderName) + kSeparator + std::string(line);
        if (block.size() + formatted.size() + kLineBreakBytes > kBlockLimit) {
            // Cuts the line to the room left before its line break: after 24570 bytes, 24576 -
            // 24570 - 2 leaves 4. With no room for even one byte of text, nothing is added.
            if (block.size() + kLineBreakBytes < kBlockLimit) {
                block += CText::Cut(formatted, kBlockLimit - block.size() - kLineBreakBytes);
                block += kLineBreak;
            }
            return block;
        }
        block += formatted;
        block += kLineBreak;
        if (end == std::string_view::npos) {
            return block;
        }
        // The line break is CR LF; a lone CR still ends the line and takes nothing after it.
        start = end + 1;
        if (start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
}

void Trim(std::string& log) {
    while (log.size() > kLogLimit) {
        const size_t lineEnd = log.find('\n');
        // Without a line end there is no whole line to drop; clearing the log also ends the loop.
        if (lineEnd == std::string::npos) {
            log.clear();
        } else {
            log.erase(0, lineEnd + 1);
        }
    }
}

std::string FileName(const std::tm& localTime) {
    std::array<char, 32> name{};
    const size_t written = std::strftime(name.data(), name.size(), "%m%d_%H%M.txt", &localTime);
    return std::string(name.data(), written);
}

bool WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close comes first so that it happens after a short write too; it also flushes buffered
    // bytes, so it can fail by itself.
    return std::fclose(file) == 0 && written;
}

}  // namespace chat_log

}  // namespace skarn::client
