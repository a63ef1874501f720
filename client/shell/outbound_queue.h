#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace skarn::client {

// What the client has handed over for sending and the socket has not taken yet, in order. Any
// thread appends whole messages; only the network thread writes, with non-blocking writes and
// without holding the lock a sender takes, so a sender never waits for the socket.
class OutboundQueue {
public:
    // Beyond this many unsent bytes the server counts as lost.
    static constexpr size_t kBoundBytes = 256 * 1024;

    enum class WriteResult { kIdle, kProgress, kStuck, kFailed };

    // False, and nothing kept, when the message would take the queue past its bound.
    bool Append(const uint8_t* bytes, size_t length);
    // Writes what the socket takes now: kIdle with nothing to write, kProgress when bytes left,
    // kStuck when bytes wait but the socket took none, kFailed when the socket is broken.
    WriteResult WriteTo(int socket);
    bool HasPending();
    // A new connection starts with nothing to send; any thread (the network thread drops what it
    // was writing at its next write).
    void Clear();

private:
    std::mutex lock_;
    // Senders' side, under lock_.
    std::vector<uint8_t> queued_;
    // The network thread's side: bytes taken from queued_, sent from writeOffset_ on; only WriteTo
    // touches them.
    std::vector<uint8_t> writing_;
    size_t writeOffset_ = 0;
    // writing_'s unsent bytes, readable by senders for the bound.
    size_t writingBytes_ = 0;
    // Set by Clear: writing_ belongs to a connection that is gone.
    bool discardWriting_ = false;
};

}  // namespace skarn::client
