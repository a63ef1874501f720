#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace skarn::server {

// How much a connection may fall behind before it is dropped.
struct SendLimits {
    static constexpr size_t kDefaultQueueBytes = 262144;
    static constexpr int kDefaultStallSeconds = 10;

    size_t queueBytes = kDefaultQueueBytes;
    std::chrono::milliseconds stall = std::chrono::seconds(kDefaultStallSeconds);
};

// The bytes waiting for one connection's socket, in the order they were sent. Writes are
// non-blocking: what the socket takes at once goes at once, the rest waits for the connection's own
// thread. The caller serialises every call (the connection's send lock).
class OutboundQueue {
public:
    using Clock = std::chrono::steady_clock;

    enum class Outcome {
        kAccepted,  // written or queued
        kOverflow,  // the peer is too far behind: the connection must end
        kPeerGone,  // the socket failed: the connection ends on its next receive
    };

    explicit OutboundQueue(SendLimits limits) : limits_(limits) {}

    // Writes what the socket takes now when nothing waits before it and queues the rest; bytesWritten
    // gets what left at once. Once overflowed, every push fails.
    Outcome Push(int descriptor, const uint8_t* bytes, size_t length, Clock::time_point now,
                 size_t& bytesWritten);
    // Writes queued bytes while the socket takes them; bytesWritten gets what left.
    Outcome Drain(int descriptor, Clock::time_point now, size_t& bytesWritten);

    bool Pending() const { return head_ < bytes_.size(); }
    size_t PendingBytes() const { return bytes_.size() - head_; }
    bool Overflowed() const { return overflowed_; }
    // Bytes wait and none has left for the stall time.
    bool Stalled(Clock::time_point now) const { return Pending() && now - lastProgress_ >= limits_.stall; }
    // When a queue that stays stuck becomes stalled.
    Clock::time_point StallDeadline() const { return lastProgress_ + limits_.stall; }

    // Forgets everything, for a closed or fresh connection.
    void Clear();
    void SetLimits(SendLimits limits) { limits_ = limits; }

private:
    void Compact();

    SendLimits limits_;
    std::vector<uint8_t> bytes_;
    // Bytes before head_ have left.
    size_t head_ = 0;
    Clock::time_point lastProgress_{};
    bool overflowed_ = false;
};

}  // namespace skarn::server
