/*
 * Bytes go straight to the socket while nothing waits. What the socket does not take is appended
 * to a vector, which Drain later sends from the front. A head offset marks how much of it has
 * left, so a partial send moves no memory until Compact trims the sent part.
 */
#include "server/net/outbound_queue.h"

#include "common/net/stream_socket.h"

namespace skarn::server {
namespace {
// Sent bytes are cut off the front once they are this many and at least half the buffer.
constexpr size_t kCompactBytes = 65536;
}  // namespace

OutboundQueue::Outcome OutboundQueue::Push(int descriptor, const uint8_t* bytes, size_t length,
                                           Clock::time_point now, size_t& bytesWritten) {
    bytesWritten = 0;
    if (overflowed_) {
        return Outcome::kOverflow;
    }
    if (!Pending()) {
        const long sent = net::SendSome(descriptor, bytes, length);
        if (sent < 0) {
            return Outcome::kPeerGone;
        }
        bytesWritten = static_cast<size_t>(sent);
        if (bytesWritten == length) {
            return Outcome::kAccepted;
        }
        // The stall time counts from the moment bytes start to wait.
        lastProgress_ = now;
    }
    // At a limit of 262144 with 262000 bytes waiting, 144 more fit and 145 overflow. The peer may
    // already hold the start of this message, so the flag stays set until Clear.
    const size_t rest = length - bytesWritten;
    if (PendingBytes() + rest > limits_.queueBytes) {
        overflowed_ = true;
        return Outcome::kOverflow;
    }
    bytes_.insert(bytes_.end(), bytes + bytesWritten, bytes + length);
    return Outcome::kAccepted;
}

OutboundQueue::Outcome OutboundQueue::Drain(int descriptor, Clock::time_point now, size_t& bytesWritten) {
    bytesWritten = 0;
    while (Pending()) {
        const long sent = net::SendSome(descriptor, bytes_.data() + head_, PendingBytes());
        if (sent < 0) {
            return Outcome::kPeerGone;
        }
        if (sent == 0) {
            break;
        }
        head_ += static_cast<size_t>(sent);
        bytesWritten += static_cast<size_t>(sent);
        lastProgress_ = now;
    }
    Compact();
    return Outcome::kAccepted;
}

// Waiting for half the buffer means an erase never moves more bytes than it removes: 65536 sent of
// 131072 is trimmed, 65536 of 200000 is not.
void OutboundQueue::Compact() {
    if (!Pending()) {
        bytes_.clear();
        head_ = 0;
    } else if (head_ >= kCompactBytes && head_ * 2 >= bytes_.size()) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

void OutboundQueue::Clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    head_ = 0;
    overflowed_ = false;
}

}  // namespace skarn::server
