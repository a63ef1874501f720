/*
 * Prepares TCP sockets, turns a host into an IPv4 address and sends bytes in two ways. SendAll
 * stays until the data is out, the socket fails or its time is up, while SendSome makes one
 * attempt and leaves the rest to its caller. Both repeat a call that a signal interrupted and ask
 * for an error instead of SIGPIPE when the peer has closed.
 */
#include "common/net/stream_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace skarn::net {

void SetStreamOptions(int descriptor) {
    const int on = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // Reads the present flags first so that adding non-blocking mode keeps the others.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL, 0) | O_NONBLOCK);
}

bool ResolveIPv4(const std::string& host, in_addr& address) {
    if (host.empty()) {
        return false;
    }
    // A numeric address is settled here without a name lookup, which may block.
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    // The AF_INET hint makes this cast valid; the address is copied out before the list is freed.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

SendOutcome SendAll(int descriptor, const void* bytes, size_t length, int stallMilliseconds,
                    WhileConnecting whileConnecting) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole call, and progress does not extend it. The steady clock keeps
    // it unaffected by changes to the system time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(stallMilliseconds);
    const auto* next = static_cast<const uint8_t*>(bytes);
    size_t left = length;
    while (left > 0) {
        const ssize_t written = send(descriptor, next, left, MSG_NOSIGNAL);
        if (written > 0) {
            next += written;
            left -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        const bool full = errno == EAGAIN || errno == EWOULDBLOCK ||
                          (errno == ENOTCONN && whileConnecting == WhileConnecting::kWait);
        if (written < 0 && full) {
            const auto remaining =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // Whole milliseconds are counted, so a remainder of 0.4 ms ends the wait. With a stall
            // time of 0, the first full socket returns kTimedOut. Part of the data may have gone
            // out by then, and the result does not say how much.
            if (remaining <= 0) {
                return SendOutcome::kTimedOut;
            }
            pollfd writable{descriptor, POLLOUT, 0};
            // The result is not examined: after room, an error or a timeout, the next send and the
            // deadline decide.
            poll(&writable, 1, static_cast<int>(remaining));
            continue;
        }
        return SendOutcome::kFailed;
    }
    return SendOutcome::kSent;
}

long SendSome(int descriptor, const uint8_t* bytes, size_t length) {
    for (;;) {
        const ssize_t sent = send(descriptor, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            return static_cast<long>(sent);
        }
        if (errno == EINTR) {
            continue;
        }
        // A full socket is reported as 0 bytes taken, so the caller can keep the data and try
        // later; other errors give -1.
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

}  // namespace skarn::net
