#pragma once

// Cuts the byte stream of one connection into messages. Each message is found by the length table
// of the receiving direction and checked by its trailer; on a mismatch one byte is dropped and the
// scan tries again at the next byte, so garbage resynchronises. A message that a receive block ends
// inside is kept and completed from the following blocks, up to the longest message that can
// arrive in this direction; longer ones never arrive, and the carried bytes stay below that size.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/protocol/opcodes.h"

namespace skarn::protocol {

struct FramedMessage {
    ByteSpan bytes;
    // The server's login record: the first 28 bytes buffered when a block arrived before login,
    // taken as Login without looking at the opcode. A Login found by the scan has this false.
    bool loginRecord = false;
};

class StreamFramer {
public:
    using Handler = std::function<void(const FramedMessage&)>;

    // The server frames with the login-record rule: until SetLoggedIn(true), it looks at the start
    // of the buffered data whenever a block arrives.
    explicit StreamFramer(Direction receiving, bool loginRecordRule = false);

    // Frames one received block; every complete message goes to handler, in order. The message
    // bytes are valid only during the call. The handler may call SetLoggedIn but not Feed.
    void Feed(ByteSpan block, const Handler& handler);

    void SetLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }
    bool LoggedIn() const { return loggedIn_; }

    // Bytes kept for a message that has not arrived whole yet.
    size_t CarriedBytes() const { return buffer_.size(); }
    // The hard cap on carried bytes: one short of the longest message of the direction.
    size_t CarryCap() const { return ReceiveSize(direction_) - 1; }

    void Reset();

private:
    Direction direction_;
    bool loginRecordRule_;
    bool loggedIn_ = false;
    std::vector<uint8_t> buffer_;
};

}  // namespace skarn::protocol
