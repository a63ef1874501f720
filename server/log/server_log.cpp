/*
 * Formats log text and delivers each line to the operator's view and the run's file. Log builds
 * the whole line first and takes fileLock_ only to hand it out, while WriteFile takes the same
 * lock but leaves the view alone. Both end in WriteLocked, which does nothing without an open
 * file, so a run without one still logs to the view.
 */
#include "server/log/server_log.h"

#include <cstdarg>
#include <filesystem>
#include <system_error>

#include "common/text/text.h"
#include "server/console/server_dialog.h"

namespace skarn::server {
namespace {

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    // localtime_r fills our own struct; localtime would share one static buffer between all
    // logging threads.
    localtime_r(&time, &local);
    return local;
}

}  // namespace

std::string FormatText(const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    // The measuring pass uses up its va_list, so it runs on a copy and leaves `arguments` fresh
    // for the real pass.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) {
        return {};
    }
    // vsnprintf also writes a terminating zero: "abc" measures 3, needs 4 bytes, and the zero is
    // popped again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.pop_back();
    return text;
}

std::string EscapeControlBytes(std::string_view clientText) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    constexpr unsigned char kDelete = 0x7F;
    std::string escaped;
    escaped.reserve(clientText.size());
    for (const char character : clientText) {
        // With a signed char, Shift-JIS bytes from 0x80 up would be negative, count as below 0x20
        // and be escaped.
        const auto byte = static_cast<unsigned char>(character);
        if (byte >= 0x20 && byte != kDelete) {
            escaped += character;
            continue;
        }
        escaped += "\\x";
        escaped += kHexDigits[byte >> 4];
        escaped += kHexDigits[byte & 0xF];
    }
    return escaped;
}

std::string FormatString(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatText(format, arguments);
    va_end(arguments);
    return text;
}

std::string FormatLogLine(const std::tm& localTime, std::string_view message) {
    char stamp[32];
    const size_t stampLength = std::strftime(stamp, sizeof(stamp), "(%y/%m/%d, %H:%M:%S) ", &localTime);
    std::string line(stamp, stampLength);
    // The stamp takes 21 bytes and the line feed 1, which leaves 511 - 21 - 1 = 489 for the
    // message.
    line += CText::Cut(message, CServerLog::kMaxLineBytes - stampLength - 1);
    line += '\n';
    return line;
}

CServerLog::CServerLog(CServerDialog& view) : view_(view) {}

CServerLog::~CServerLog() {
    CloseFile();
}

bool CServerLog::OpenFile(std::time_t start) {
    char name[64];
    const std::tm local = LocalTime(start);
    std::strftime(name, sizeof(name), "Log/%y%m%d_%H%M.txt", &local);
    std::lock_guard lock(fileLock_);
    // Set before the open, so the caller can name the file even when it could not be created.
    fileName_ = name;
    file_ = std::fopen(name, "wb");
    if (file_ == nullptr) {
        std::error_code ignored;
        std::filesystem::create_directory(kFolder, ignored);
        file_ = std::fopen(name, "wb");
    }
    return file_ != nullptr;
}

void CServerLog::CloseFile() {
    std::lock_guard lock(fileLock_);
    // May run twice, since main closes the file and the destructor closes it again.
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void CServerLog::Log(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string message = FormatText(format, arguments);
    va_end(arguments);
    const std::string line = FormatLogLine(LocalTime(std::time(nullptr)), message);
    // One lock over view and file keeps both in the same order.
    std::lock_guard lock(fileLock_);
    view_.AppendLog(line);
    WriteLocked(line);
}

void CServerLog::WriteFile(std::string_view text) {
    std::lock_guard lock(fileLock_);
    WriteLocked(text);
}

void CServerLog::WriteLocked(std::string_view text) {
    if (file_ != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file_);
        // Flushed after each write, so the lines before a crash are already with the system.
        std::fflush(file_);
    }
}

}  // namespace skarn::server
