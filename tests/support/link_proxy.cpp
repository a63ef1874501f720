/*
 * Forwards TCP connections from a loopback port to a target port, holding bytes back to imitate a
 * slow link. One background thread runs the loop: it polls, takes over the current commands,
 * accepts, and serves each link, where ReadSide queues what it reads with a due time and WriteSide
 * sends what is due. The links belong to that thread until the destructor has joined it; other
 * threads act on it through values guarded by the mutex and through atomics.
 */
#include "tests/support/link_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <list>
#include <random>
#include <utility>
#include <vector>

namespace skarn::test {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long the proxy's loop waits at most, so that commands and due bytes are seen promptly.
constexpr milliseconds kLoopWait{5};
// What one direction holds in flight before it stops reading (the rest waits in the kernel).
constexpr size_t kInFlightBytes = 64 * 1024;
// The socket buffers of the proxy's ends: a link's window is small, so that a stall soon holds up
// the sender, as on a real link.
constexpr int kSocketBufferBytes = 16 * 1024;

// TCP_NODELAY is set as well, because Nagle's algorithm could hold small chunks back for longer
// than the link's own delay.
void MakeNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

// Has to run before listen or connect, since TCP settles its window scaling during the handshake.
void LimitBuffers(int fd) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof(kSocketBufferBytes));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBufferBytes, sizeof(kSocketBufferBytes));
}

// The bytes of one recv, which share a due time. sent marks how far a partial send got, so that
// the next pass resumes there.
struct Chunk {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
    size_t sent = 0;
};

// Bytes read from one end, waiting for their time to be written to the other.
struct Direction {
    int from = -1;
    int to = -1;
    std::deque<Chunk> inFlight;
    // Equals the unsent bytes in inFlight: ReadSide adds what it read and WriteSide subtracts what
    // send took.
    size_t inFlightBytes = 0;
    // Due time of the newest chunk or of the close, and the earliest time the next one may get.
    Clock::time_point lastDue{};
    bool ended = false;     // the sender closed its side
    bool shutDown = false;  // and everything it sent was delivered
};

// Starts with only the client's socket; server stays below zero until ConnectTarget runs. A client
// below zero marks a closed link that Run will remove.
struct Link {
    int client = -1;
    int server = -1;
    Clock::time_point connectAt;  // when the far end is reached
    Direction up;                 // client to server
    Direction down;               // server to client
    bool broken = false;
};

}  // namespace

struct LinkProxy::State {
    int listener = -1;
    uint16_t targetPort = 0;
    // Guards the delay, jitter, stall and cut values, which callers change while the loop runs.
    // The listener and the target port are set before the thread starts and need no lock.
    std::mutex mutex;
    milliseconds oneWay{0};
    milliseconds jitter{0};
    bool stalled = false;
    bool cut = false;
    std::atomic<bool> stop{false};
    std::atomic<int> open{0};
    std::list<Link> links;
    // A fixed seed repeats the same series of draws in each run, though which chunk gets which
    // draw still depends on timing.
    std::mt19937 random{24500};
};

namespace {

// The delay is fixed when bytes are read, so a later SetDelay leaves queued chunks alone. With 20
// ms and 30 ms jitter, a draw of -25 would give -5 and is raised to 0. If the last chunk is due at
// 100 ms and this one works out at 95, it becomes due at 100 too.
Clock::time_point DueTime(LinkProxy::State& state, Direction& direction, Clock::time_point now) {
    std::lock_guard lock(state.mutex);
    milliseconds delay = state.oneWay;
    if (state.jitter.count() > 0) {
        std::uniform_int_distribution<long> spread(-state.jitter.count(), state.jitter.count());
        delay = std::max(milliseconds(0), delay + milliseconds(spread(state.random)));
    }
    // Jitter never reorders: a chunk is due no earlier than the one before it.
    direction.lastDue = std::max(direction.lastDue, now + delay);
    return direction.lastDue;
}

// The limit is tested before a read, so one block may pass it: at 65535 bytes held, another 16384
// can still come in.
bool Reading(const Direction& direction) {
    return direction.from >= 0 && !direction.ended && direction.inFlightBytes < kInFlightBytes;
}

void ReadSide(LinkProxy::State& state, Direction& direction, Clock::time_point now, bool& broken) {
    if (!Reading(direction)) {
        return;
    }
    uint8_t block[16384];
    // Serve calls this whether or not poll reported data, so the read must not block; having
    // nothing to read shows up as EAGAIN and is ignored.
    const ssize_t got = recv(direction.from, block, sizeof(block), MSG_DONTWAIT);
    if (got > 0) {
        direction.inFlight.push_back({DueTime(state, direction, now), {block, block + got}});
        direction.inFlightBytes += static_cast<size_t>(got);
    } else if (got == 0) {
        // The close travels like the bytes before it.
        direction.ended = true;
        // Called for its effect on lastDue, which WriteSide waits for before passing the close on.
        DueTime(state, direction, now);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        broken = true;
    }
}

// Due times never decrease along the queue, so looking at the front is enough. When the socket
// takes only part of a chunk or nothing, the chunk stays in front for the next pass.
void WriteSide(Direction& direction, Clock::time_point now, bool& broken) {
    while (!direction.inFlight.empty() && direction.inFlight.front().due <= now) {
        Chunk& chunk = direction.inFlight.front();
        const ssize_t sent = send(direction.to, chunk.bytes.data() + chunk.sent,
                                  chunk.bytes.size() - chunk.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                broken = true;
            }
            return;
        }
        chunk.sent += static_cast<size_t>(sent);
        direction.inFlightBytes -= static_cast<size_t>(sent);
        if (chunk.sent < chunk.bytes.size()) {
            return;
        }
        direction.inFlight.pop_front();
    }
    if (direction.ended && !direction.shutDown && direction.inFlight.empty() && direction.lastDue <= now) {
        // Closes only the sending half, so the opposite direction can still deliver; Run ends the
        // link once both directions are shut down.
        shutdown(direction.to, SHUT_WR);
        direction.shutDown = true;
    }
}

void CloseLink(Link& link) {
    for (int fd : {link.client, link.server}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    // Keeps the descriptors from being closed twice and marks the link for removal.
    link.client = link.server = -1;
}

void Accept(LinkProxy::State& state, Clock::time_point now) {
    const int client = accept(state.listener, nullptr, nullptr);
    if (client < 0) {
        return;
    }
    MakeNonBlocking(client);
    milliseconds handshake{0};
    {
        std::lock_guard lock(state.mutex);
        // With a one-way delay of 50 ms the target is reached 150 ms after the accept. The moment
        // is fixed here, and a later SetDelay does not move it.
        handshake = 3 * state.oneWay;
    }
    Link link;
    link.client = client;
    link.connectAt = now + handshake;
    state.links.push_back(std::move(link));
}

bool ConnectTarget(LinkProxy::State& state, Link& link) {
    link.server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    LimitBuffers(link.server);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(state.targetPort);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (link.server < 0 || connect(link.server, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0) {
        return false;
    }
    // Done after connect, which on a non-blocking socket could return before the connection stands
    // and be taken for a failure.
    MakeNonBlocking(link.server);
    link.up.from = link.down.to = link.client;
    link.up.to = link.down.from = link.server;
    return true;
}

// One pass over a link: its far end once due, then both directions unless stalled.
void Serve(LinkProxy::State& state, Link& link, Clock::time_point now, bool stalled) {
    if (link.server < 0) {
        if (now < link.connectAt) {
            return;
        }
        if (!ConnectTarget(state, link)) {
            link.broken = true;
            return;
        }
        state.open.fetch_add(1);
    }
    // Comes after the connect, so a stalled link still reaches its target. Chunks that fall due
    // during the stall go out together once it ends.
    if (stalled) {
        return;
    }
    for (Direction* direction : {&link.up, &link.down}) {
        // Reading first lets bytes with no delay leave in the same pass.
        ReadSide(state, *direction, now, link.broken);
        WriteSide(*direction, now, link.broken);
    }
}

}  // namespace

LinkProxy::LinkProxy(uint16_t targetPort, milliseconds oneWay, milliseconds jitter)
    : state_(std::make_unique<State>()) {
    state_->targetPort = targetPort;
    state_->oneWay = oneWay;
    state_->jitter = jitter;
    state_->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Accepted sockets take the listener's buffer sizes.
    LimitBuffers(state_->listener);
    const int on = 1;
    setsockopt(state_->listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one, which getsockname reads back for
    // Port().
    bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(state_->listener, 16);
    socklen_t length = sizeof(address);
    getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    MakeNonBlocking(state_->listener);
    // Started last, since Run uses the listener and the target port without a lock.
    thread_ = std::thread([this] { Run(); });
}

LinkProxy::~LinkProxy() {
    state_->stop.store(true);
    // The loop must have ended before the sockets are closed, as it uses them without a lock.
    thread_.join();
    for (Link& link : state_->links) {
        CloseLink(link);
    }
    close(state_->listener);
}

void LinkProxy::SetDelay(milliseconds oneWay, milliseconds jitter) {
    std::lock_guard lock(state_->mutex);
    state_->oneWay = oneWay;
    state_->jitter = jitter;
}

void LinkProxy::Stall(bool stalled) {
    std::lock_guard lock(state_->mutex);
    state_->stalled = stalled;
}

// Only sets a flag: the loop closes the sockets in its next pass, so they may still be open when
// this returns. Bytes in flight are dropped.
void LinkProxy::Cut() {
    std::lock_guard lock(state_->mutex);
    state_->cut = true;
}

int LinkProxy::OpenConnections() {
    return state_->open.load();
}

void LinkProxy::Run() {
    State& state = *state_;
    while (!state.stop.load()) {
        bool stalled = false;
        {
            std::lock_guard lock(state.mutex);
            stalled = state.stalled;
        }
        // The listener stays at index 0, where its result is read below. Stalled links are left
        // out, because their unread bytes would make poll return at once and the loop would spin.
        std::vector<pollfd> waits{{state.listener, POLLIN, 0}};
        for (const Link& link : state.links) {
            for (const Direction* direction : {&link.up, &link.down}) {
                if (!stalled && Reading(*direction)) {
                    waits.push_back({direction->from, POLLIN, 0});
                }
            }
        }
        poll(waits.data(), waits.size(), static_cast<int>(kLoopWait.count()));
        const Clock::time_point now = Clock::now();
        bool cut = false;
        {
            // Read again after the wait, so that a command given meanwhile counts in this pass.
            // The exchange makes a cut act once.
            std::lock_guard lock(state.mutex);
            stalled = state.stalled;
            cut = std::exchange(state.cut, false);
        }
        if ((waits[0].revents & POLLIN) != 0) {
            Accept(state, now);
        }
        for (Link& link : state.links) {
            Serve(state, link, now, stalled);
            const bool finished = link.up.shutDown && link.down.shutDown;
            if (cut || link.broken || finished) {
                if (link.server >= 0) {
                    state.open.fetch_sub(1);
                }
                CloseLink(link);
            }
        }
        // Removal waits until the loop over the list is done, as erasing the current element
        // inside it would break the iteration.
        state.links.remove_if([](const Link& link) { return link.client < 0; });
    }
}

}  // namespace skarn::test
