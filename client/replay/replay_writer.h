#pragma once

#include <cstdint>
#include <string>

#include "client/replay/replay_format.h"

namespace skarn::client {

namespace replay {

// Writes one replay file: the header at once, records through a buffer that goes to the file when a
// second has passed since the last write and when the file closes, so that what is on disk always
// ends with a whole record. A file stops growing at its cap, with one line on standard error.
class Writer {
public:
    static constexpr uint64_t kDefaultCap = uint64_t{256} << 20;
    static constexpr uint32_t kFlushIntervalMilliseconds = 1000;

    explicit Writer(uint64_t cap = kDefaultCap) : cap_(cap) {}
    ~Writer() { Close(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Creates the file (never over an existing one) and writes the header; false when it cannot.
    bool Open(const std::string& path, const Header& header, uint32_t now);
    bool IsOpen() const { return fd_ >= 0; }
    // Adds a record unless the cap is reached; writes the buffer out when it is due.
    void Append(const Record& record, uint32_t now);
    // Writes the buffer out when a second has passed since the last write.
    void FlushIfDue(uint32_t now);
    void Flush();
    void Close();
    bool Capped() const { return capped_; }
    const std::string& Path() const { return path_; }

private:
    uint64_t cap_;
    int fd_ = -1;
    std::string path_;
    Bytes buffer_;
    uint64_t fileBytes_ = 0;  // written and buffered
    uint32_t lastFlush_ = 0;
    bool capped_ = false;
};

}  // namespace replay

}  // namespace skarn::client
