#pragma once

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

namespace skarn::server {

class CServerDialog;

// The run's log: every line goes to the log view and to this run's log file (Shift-JIS bytes).
class CServerLog {
public:
    // A log line, time stamp and line feed included, holds at most this many bytes.
    static constexpr size_t kMaxLineBytes = 511;
    static constexpr char kFolder[] = "Log";

    explicit CServerLog(CServerDialog& view);
    ~CServerLog();
    CServerLog(const CServerLog&) = delete;
    CServerLog& operator=(const CServerLog&) = delete;

    // "Log/%y%m%d_%H%M.txt" from the local time `start`, emptied if it exists; the folder is
    // created when the first attempt fails. False when even the second attempt fails.
    bool OpenFile(std::time_t start);
    void CloseFile();
    const std::string& FileName() const { return fileName_; }

    // A time-stamped line from a printf-style format, to the view and the file.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Text written to the file as it is, without time stamp or line feed.
    void WriteFile(std::string_view text);

private:
    void WriteLocked(std::string_view text);

    CServerDialog& view_;
    std::mutex fileLock_;
    std::FILE* file_ = nullptr;
    std::string fileName_;
};

// "(%y/%m/%d, %H:%M:%S) " + message + line feed, the message cut on a character boundary so that
// the whole line stays within kMaxLineBytes.
std::string FormatLogLine(const std::tm& localTime, std::string_view message);

// Text that came from a client, made safe for the log file and the operator's terminal: every byte
// below 0x20 and 0x7F becomes a visible "\x0a"-style escape. Shift-JIS trail bytes are never below
// 0x40, so no character is split.
std::string EscapeControlBytes(std::string_view clientText);

// printf-style formatting into a string of any length.
std::string FormatText(const char* format, va_list arguments);
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace skarn::server
