/*
 * Writes replay records through a memory buffer into a newly created file. Open puts the header in
 * first, Append adds records and counts their bytes against the cap, and Flush empties the buffer
 * to the descriptor. The descriptor doubles as the state: while it is negative, Append and Close
 * return at once.
 */
#include "client/replay/replay_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace skarn::client {

namespace replay {

bool Writer::Open(const std::string& path, const Header& header, uint32_t now) {
    Close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        std::fprintf(stderr, "replay: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    path_ = path;
    capped_ = false;
    buffer_.clear();
    AppendHeader(header, buffer_);
    fileBytes_ = buffer_.size();
    Flush();
    lastFlush_ = now;
    return true;
}

void Writer::Append(const Record& record, uint32_t now) {
    if (fd_ < 0 || capped_) {
        return;
    }
    // The cap is tested before the record enters the buffer, so a record goes in whole or not at
    // all.
    const uint64_t recordBytes = kRecordHeadBytes + record.message.size();
    if (fileBytes_ + recordBytes > cap_) {
        capped_ = true;
        std::fprintf(stderr, "replay: %s reached its cap of %llu bytes; recording stops\n", path_.c_str(),
                     static_cast<unsigned long long>(cap_));
        Flush();
        return;
    }
    AppendRecord(record, buffer_);
    fileBytes_ += recordBytes;
    FlushIfDue(now);
}

void Writer::FlushIfDue(uint32_t now) {
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFF00 to 0x000002E8 it gives
    // 0x3E8, which is 1000, and the flush is due.
    if (now - lastFlush_ >= kFlushIntervalMilliseconds) {
        Flush();
        lastFlush_ = now;
    }
}

void Writer::Flush() {
    size_t written = 0;
    while (fd_ >= 0 && written < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + written, buffer_.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A full disk: what is written still reads as a replay up to its last whole record.
            std::fprintf(stderr, "replay: writing %s failed: %s; recording stops\n", path_.c_str(),
                         std::strerror(errno));
            ::close(fd_);
            fd_ = -1;
            break;
        }
        written += static_cast<size_t>(n);
    }
    buffer_.clear();
}

void Writer::Close() {
    if (fd_ < 0) {
        return;
    }
    Flush();
    // Flush closes the descriptor itself when a write fails, so it is tested again to avoid
    // closing it twice.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace replay

}  // namespace skarn::client
