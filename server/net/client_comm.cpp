/*
 * Runs one connection slot between many senders and one connection thread. Send queues a message
 * from any thread under the send lock, and the slot's thread sits in Wait, polling the socket and
 * an eventfd and draining the queue when the socket takes bytes. The eventfd breaks that poll when
 * another thread starts a backlog, overflows the queue or kicks the connection.
 */
#include "server/net/client_comm.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace skarn::server {

CClientComm::CClientComm(int slot, SendLimits limits, ServerCounters& counters)
    : slot_(slot), counters_(counters), queue_(limits), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CClientComm::~CClientComm() {
    SetActive(false);
    // The thread polls wake_, so it must have ended before that descriptor is closed.
    JoinThread();
    if (wake_ >= 0) {
        close(wake_);
    }
}

void CClientComm::Reset(SendLimits limits) {
    level = kLevelUser;
    channel = kNotLoggedIn;
    position = -1;
    team = 0;
    SetName("");
    std::lock_guard lock(*this);
    // Bytes queued for the slot's previous connection must not reach the new peer.
    queue_.Clear();
    queue_.SetLimits(limits);
    sendOverflowed_.store(false, std::memory_order_release);
}

void CClientComm::Kick() {
    // The flag goes first: a thread woken before it changed could find itself still active and
    // poll again.
    SetActive(false);
    Wake();
}

void CClientComm::Wake() {
    const uint64_t one = 1;
    // A full counter already wakes the thread.
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof(one));
}

void CClientComm::JoinThread() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::string CClientComm::Name() const {
    std::lock_guard lock(nameLock_);
    return name_;
}

void CClientComm::SetName(std::string_view name) {
    std::lock_guard lock(nameLock_);
    name_ = name;
}

bool CClientComm::Send(const void* bytes, size_t length) {
    std::lock_guard lock(*this);
    const int descriptor = Descriptor();
    if (descriptor < 0) {
        return false;
    }
    // Only the step from empty to pending needs a wake; with bytes already pending, Wait watches
    // for POLLOUT anyway.
    const bool wasPending = queue_.Pending();
    size_t written = 0;
    const auto outcome = queue_.Push(descriptor, static_cast<const uint8_t*>(bytes), length,
                                     OutboundQueue::Clock::now(), written);
    ServerCounters::Add(counters_.bytesSent, written);
    if (outcome == OutboundQueue::Outcome::kOverflow || (!wasPending && queue_.Pending())) {
        Wake();
    }
    return outcome == OutboundQueue::Outcome::kAccepted;
}

bool CClientComm::Relay(std::span<const uint8_t> bytes) {
    ServerCounters::Add(counters_.messagesRelayed);
    return Send(bytes.data(), bytes.size());
}

void CClientComm::DrainLocked() {
    const int descriptor = Descriptor();
    if (descriptor < 0) {
        return;
    }
    size_t written = 0;
    // A failed socket shows as a hang-up to the next wait, which ends the connection.
    queue_.Drain(descriptor, OutboundQueue::Clock::now(), written);
    ServerCounters::Add(counters_.bytesSent, written);
}

void CClientComm::FlushQueued() {
    std::lock_guard lock(*this);
    DrainLocked();
}

void CClientComm::Close() {
    std::lock_guard lock(*this);
    // One hold of the lock covers both steps, so no Send can queue between them. CMySock::Close
    // locks again, so the lock must allow its holder to re-enter.
    CMySock::Close();
    queue_.Clear();
}

CClientComm::WaitOutcome CClientComm::Wait(std::chrono::milliseconds quiet) {
    using Clock = OutboundQueue::Clock;
    // Fixed once, so wake-ups and drains do not prolong the quiet time.
    const Clock::time_point end = Clock::now() + quiet;
    for (;;) {
        if (!Active()) {
            return WaitOutcome::kEnd;
        }
        Clock::time_point until = end;
        bool pending = false;
        {
            std::lock_guard lock(*this);
            if (queue_.Overflowed() || queue_.Stalled(Clock::now())) {
                sendOverflowed_.store(true, std::memory_order_release);
                return WaitOutcome::kEnd;
            }
            pending = queue_.Pending();
            if (pending) {
                // With 60 s of quiet left but a stall due in 10 s, the poll ends after 10 s and
                // the next turn finds the stall.
                until = std::min(end, queue_.StallDeadline());
            }
        }
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            return WaitOutcome::kQuiet;
        }
        // Rounded up, because 0.4 ms cut to 0 would spin until the deadline; the max keeps out
        // negative values, which poll takes as no timeout.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(std::max(until - now, Clock::duration{}));
        // POLLOUT is asked for only with bytes pending, since an idle socket is nearly always
        // writable and would end every poll at once.
        pollfd watched[2] = {{Descriptor(), static_cast<short>(POLLIN | (pending ? POLLOUT : 0)), 0},
                             {wake_, POLLIN, 0}};
        if (watched[0].fd < 0) {
            return WaitOutcome::kEnd;
        }
        if (poll(watched, 2, static_cast<int>(left.count())) < 0) {
            continue;
        }
        // Reading resets the eventfd counter; otherwise each later poll would return immediately.
        if ((watched[1].revents & POLLIN) != 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(wake_, &count, sizeof(count));
        }
        if ((watched[0].revents & POLLOUT) != 0) {
            FlushQueued();
        }
        // Hang-ups and errors count as readable, so the caller's next receive meets them.
        if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            return WaitOutcome::kReadable;
        }
    }
}

}  // namespace skarn::server
