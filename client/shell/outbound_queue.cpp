/*
 * Carries bytes from senders to the socket through two buffers. Append fills queued_, and WriteTo
 * swaps it into writing_ once that is used up, so the lock covers the swap and the count but not
 * the send.
 */
#include "client/shell/outbound_queue.h"

#include "common/net/stream_socket.h"

namespace skarn::client {

bool OutboundQueue::Append(const uint8_t* bytes, size_t length) {
    std::lock_guard guard(lock_);
    // Bytes taken for writing still count: with 262,000 unsent, 144 more fit the bound of 262,144
    // and 145 are refused.
    if (queued_.size() + writingBytes_ + length > kBoundBytes) {
        return false;
    }
    queued_.insert(queued_.end(), bytes, bytes + length);
    return true;
}

OutboundQueue::WriteResult OutboundQueue::WriteTo(int socket) {
    {
        std::lock_guard guard(lock_);
        if (discardWriting_ || writeOffset_ == writing_.size()) {
            discardWriting_ = false;
            writing_.clear();
            writeOffset_ = 0;
            writing_.swap(queued_);
            writingBytes_ = writing_.size();
        }
    }
    if (writing_.empty()) {
        return WriteResult::kIdle;
    }
    const size_t before = writeOffset_;
    while (writeOffset_ < writing_.size()) {
        const long sent =
            net::SendSome(socket, writing_.data() + writeOffset_, writing_.size() - writeOffset_);
        if (sent < 0) {
            return WriteResult::kFailed;
        }
        if (sent == 0) {
            break;
        }
        writeOffset_ += static_cast<size_t>(sent);
    }
    {
        std::lock_guard guard(lock_);
        // A Clear during the send has already zeroed the count; storing the old remainder would
        // charge the dropped connection's bytes to the next one.
        if (!discardWriting_) {
            writingBytes_ = writing_.size() - writeOffset_;
        }
    }
    return writeOffset_ > before ? WriteResult::kProgress : WriteResult::kStuck;
}

bool OutboundQueue::HasPending() {
    std::lock_guard guard(lock_);
    return writingBytes_ > 0 || !queued_.empty();
}

void OutboundQueue::Clear() {
    std::lock_guard guard(lock_);
    queued_.clear();
    writingBytes_ = 0;
    discardWriting_ = true;
}

}  // namespace skarn::client
