/*
 * Wraps one IPv4 TCP descriptor, kept in an atomic where -1 means none. Create, Accept and Close
 * change it under the base lock, while Receive, WaitReadable and the other calls only load it. A
 * listening socket goes through Bind, Listen and WaitReadable, and Accept is then called on the
 * object that takes the new connection.
 */
#include "server/net/my_sock.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "common/net/stream_socket.h"

namespace skarn::server {

CMySock::CMySock() {
    // Inside a constructor the virtual call runs this class's Create, even if a derived class
    // overrides it.
    Create();
}

CMySock::~CMySock() {
    std::lock_guard lock(*this);
    CloseLocked();
}

bool CMySock::Create() {
    std::lock_guard lock(*this);
    CloseLocked();
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return false;
    }
    net::SetStreamOptions(descriptor);
    socket_.store(descriptor, std::memory_order_release);
    return true;
}

void CMySock::Close() {
    std::lock_guard lock(*this);
    CloseLocked();
}

void CMySock::CloseLocked() {
    // The exchange takes the descriptor out in one step, so it is closed once and a repeated close
    // finds -1.
    const int descriptor = socket_.exchange(-1, std::memory_order_acq_rel);
    if (descriptor >= 0) {
        // shutdown also wakes a thread that is polling this socket, which close alone would not
        // do.
        shutdown(descriptor, SHUT_RDWR);
        close(descriptor);
    }
}

bool CMySock::Connect(const std::string& host, uint16_t port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    if (!net::ResolveIPv4(host, target.sin_addr)) {
        return false;
    }
    const int result = connect(socket_.load(), reinterpret_cast<sockaddr*>(&target), sizeof(target));
    // A non-blocking connect normally reports EINPROGRESS, so true means started, not yet
    // connected.
    return result == 0 || errno == EINPROGRESS;
}

int CMySock::Bind(uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    const int result = bind(socket_.load(), reinterpret_cast<sockaddr*>(&local), sizeof(local));
    if (result == 0) {
        address_ = local;
    }
    return result;
}

int CMySock::Listen() {
    return listen(socket_.load(), kListenBacklog);
}

bool CMySock::WaitReadable(int microseconds) {
    pollfd watched{socket_.load(), POLLIN, 0};
    if (watched.fd < 0) {
        return false;
    }
    // poll counts in milliseconds: 1500 microseconds wait 1 ms, and anything below 1000 only
    // checks. A failed poll counts as not readable.
    return poll(&watched, 1, microseconds / 1000) > 0;
}

bool CMySock::Accept(CMySock& listening) {
    sockaddr_in peer{};
    socklen_t peerLength = sizeof(peer);
    const int descriptor =
        accept4(listening.socket_.load(), reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    // Locked only once there is a descriptor to adopt, so a failed accept leaves the held socket
    // untouched.
    std::lock_guard lock(*this);
    Adopt(descriptor, peer);
    return true;
}

void CMySock::Adopt(int descriptor, const sockaddr_in& peer) {
    CloseLocked();
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the
    // options are set again.
    net::SetStreamOptions(descriptor);
    address_ = peer;
    peerAddress_.store(peer.sin_addr.s_addr, std::memory_order_release);
    // Stored last with release order, so a thread that loads the new descriptor also sees its peer
    // address.
    socket_.store(descriptor, std::memory_order_release);
}

int CMySock::Receive(void* buffer, size_t size) {
    const int descriptor = socket_.load(std::memory_order_acquire);
    if (descriptor < 0) {
        return -1;
    }
    ssize_t received;
    // A signal only restarts the read. The result 0 means the peer closed its side; -1 also covers
    // a socket with nothing to read yet.
    do {
        received = recv(descriptor, buffer, size, 0);
    } while (received < 0 && errno == EINTR);
    return static_cast<int>(received);
}

std::string CMySock::PeerAddressText() const {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address_.sin_addr, text, sizeof(text));
    return text;
}

uint16_t CMySock::LocalPort() const {
    sockaddr_in local{};
    socklen_t localLength = sizeof(local);
    // After a bind to port 0, address_ still holds 0, so the system is asked for the port it
    // chose.
    if (getsockname(socket_.load(), reinterpret_cast<sockaddr*>(&local), &localLength) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}

}  // namespace skarn::server
