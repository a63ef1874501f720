// The byte level of the network client: the socket, the queue of what is sent, the receive pass of
// the network thread and the watch that tells a lost server from a slow one.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "client/shell/message_observer.h"
#include "client/shell/net_client.h"
#include "client/shell/network_thread.h"
#include "client/shell/scene.h"
#include "common/net/stream_socket.h"
#include "common/protocol/messages.h"
#include "common/text/text_table.h"
#include "common/time/millisecond_clock.h"
#include "engine/app/application.h"

namespace skarn::client {

using engine::CApplication;
namespace MessageBoxStyle = engine::MessageBoxStyle;

namespace {

namespace protocol = skarn::protocol;

// How long the network thread waits for data in one pass.
constexpr int kReadableWaitMilliseconds = 300;
constexpr uint64_t kNoGeneration = ~uint64_t{0};

constexpr char kErrorCaption[] = "Error";

// Splits "host" or "host:port"; false when the port is not a number from 1 to 65535.
bool SplitHost(const std::string& text, std::string& host, uint16_t& port) {
    host = text;
    port = protocol::kServerPort;
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return true;
    }
    host = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long number = std::stoul(digits);
    if (number == 0 || number > 65535) {
        return false;
    }
    port = static_cast<uint16_t>(number);
    return true;
}

}  // namespace

CNetClient::CNetClient() : wakeDescriptor_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CNetClient::~CNetClient() {
    CloseSocket();
    CloseRetiredSockets();
    if (wakeDescriptor_ >= 0) {
        close(wakeDescriptor_);
    }
}

CNetClient& NetClient() {
    static CNetClient client;
    return client;
}

CNetClient::Connection CNetClient::CurrentConnection() {
    std::lock_guard lock(socketLock_);
    return {socket_, generation_};
}

void CNetClient::CloseSocket() {
    {
        std::lock_guard lock(socketLock_);
        RetireSocket();
    }
    NotifyClosed();
}

void CNetClient::RetireSocket() {
    if (socket_ >= 0) {
        // The peer learns at once; the descriptor stays valid for a pass that still holds it.
        shutdown(socket_, SHUT_RDWR);
        retired_.push_back(socket_);
        socket_ = -1;
    }
    ++generation_;
    outbound_.Clear();
}

void CNetClient::NotifyClosed() {
    // Outside the socket lock: a sender never waits for what the observer does.
    if (MessageObserver* observer = observer_.load(std::memory_order_acquire)) {
        observer->OnConnectionClosed();
    }
}

void CNetClient::CloseRetiredSockets() {
    std::lock_guard lock(socketLock_);
    for (int fd : retired_) {
        close(fd);
    }
    retired_.clear();
}

bool CNetClient::Connect(const std::string& hostText) {
    std::string host;
    uint16_t port = 0;
    in_addr address{};
    if (!SplitHost(hostText, host, port) || !skarn::net::ResolveIPv4(host, address)) {
        CApplication::ShowMessage(MessageBoxStyle::kOk, kErrorCaption, "%s",
                                  skarn::text::kDomainNotFound.c_str());
        return false;
    }
    CloseSocket();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        skarn::net::SetStreamOptions(fd);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr = address;
        // Non-blocking: whether it works shows only in what arrives.
        connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof(server));
        std::lock_guard lock(socketLock_);
        socket_ = fd;
    }
    ResumeNetworkThread();
    Wake();
    return true;
}

void CNetClient::Disconnect() {
    CloseSocket();
}

void CNetClient::SetLinkTimeout(uint32_t milliseconds) {
    linkTimeout_.store(milliseconds);
}

bool CNetClient::TakeLostServer() {
    std::lock_guard lock(socketLock_);
    const bool lost = lostGeneration_ == generation_;
    lostGeneration_ = kNoGeneration;
    return lost;
}

void CNetClient::Transmit(const uint8_t* bytes, size_t length) {
    const Connection connection = CurrentConnection();
    if (connection.socket < 0) {
        return;
    }
    if (!outbound_.Append(bytes, length)) {
        overflowedGeneration_.store(connection.generation);
    }
    Wake();
}

void CNetClient::Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeDescriptor_, &one, sizeof(one));
}

void CNetClient::DeliverReceived(const uint8_t* message, size_t length) {
    // Seen before the scene: a battle start opens the recording its first messages go into.
    if (MessageObserver* observer = observer_.load(std::memory_order_acquire)) {
        observer->OnReceived(message, length);
    }
    DeliverToCurrentScene(message, length);
}

bool CNetClient::ReceiveOnce() {
    if (OnFrameThread()) {
        CountFrameThreadNetworkWait();
    }
    if (MessageObserver* observer = observer_.load(std::memory_order_acquire)) {
        observer->OnIdle();
    }
    CloseRetiredSockets();
    const Connection connection = CurrentConnection();
    if (connection.socket < 0) {
        WaitForSocket(-1);
        return true;
    }
    WatchConnection(connection);
    WriteQueued(connection.socket);
    const bool readable = WaitForSocket(connection.socket);
    WriteQueued(connection.socket);
    if (readable && !ReceiveBlock(connection)) {
        // Only the server's close counts; a socket this client closed meanwhile is not a lost server.
        return CurrentConnection().generation != connection.generation || LoseServer(0);
    }
    return LinkHealthy(connection, readable);
}

void CNetClient::WatchConnection(const Connection& connection) {
    if (connection.generation == framedGeneration_) {
        return;
    }
    // A new connection starts a fresh stream and a fresh watch.
    framer_.Reset();
    framedGeneration_ = connection.generation;
    heardFromServer_ = false;
    writeStuck_ = false;
}

void CNetClient::WriteQueued(int socket) {
    switch (outbound_.WriteTo(socket)) {
        case OutboundQueue::WriteResult::kIdle:
        case OutboundQueue::WriteResult::kProgress:
            writeStuck_ = false;
            break;
        case OutboundQueue::WriteResult::kStuck:
        case OutboundQueue::WriteResult::kFailed:
            if (!writeStuck_) {
                writeStuck_ = true;
                stuckSince_ = skarn::MillisecondClock();
            }
            break;
    }
}

bool CNetClient::WaitForSocket(int socket) {
    pollfd waits[2] = {{wakeDescriptor_, POLLIN, 0}, {socket, POLLIN, 0}};
    if (socket >= 0 && outbound_.HasPending()) {
        waits[1].events |= POLLOUT;
    }
    const uint32_t start = skarn::MillisecondClock();
    const int ready = poll(waits, socket >= 0 ? 2 : 1, kReadableWaitMilliseconds);
    if (ready > 0 && (waits[0].revents & POLLIN) != 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t drained = read(wakeDescriptor_, &count, sizeof(count));
    }
    if ((waits[1].revents & POLLIN) != 0) {
        return true;
    }
    if ((waits[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        // A failed socket reports at once; wait out the pass rather than spin.
        const uint32_t waited = skarn::MillisecondClock() - start;
        if (waited < static_cast<uint32_t>(kReadableWaitMilliseconds)) {
            skarn::SleepMilliseconds(kReadableWaitMilliseconds - waited);
        }
    }
    return false;
}

bool CNetClient::ReceiveBlock(const Connection& connection) {
    const ssize_t received = recv(connection.socket, receiveBuffer_, sizeof(receiveBuffer_), MSG_DONTWAIT);
    if (received == 0) {
        return false;
    }
    if (received < 0) {
        return true;
    }
    heardFromServer_ = true;
    lastReceiveTime_ = skarn::MillisecondClock();
    framer_.Feed(protocol::ByteSpan(receiveBuffer_, static_cast<size_t>(received)),
                 [this](const protocol::FramedMessage& message) {
                     DeliverReceived(message.bytes.data(), message.bytes.size());
                 });
    return true;
}

bool CNetClient::LinkHealthy(const Connection& connection, bool received) {
    if (CurrentConnection().generation != connection.generation) {
        return true;
    }
    const uint32_t now = skarn::MillisecondClock();
    const uint32_t limit = linkTimeout_.load();
    if (overflowedGeneration_.load() == connection.generation) {
        return LoseServer(0);
    }
    // Silence counts from the server's first bytes: before them the login attempt has its own limit.
    // A pass that found data waiting is never silent, however long its delivery took.
    if (!received && heardFromServer_ && now - lastReceiveTime_ >= limit) {
        return LoseServer(now - lastReceiveTime_);
    }
    if (writeStuck_ && now - stuckSince_ >= limit) {
        return LoseServer(now - stuckSince_);
    }
    return true;
}

bool CNetClient::LoseServer(uint32_t silence) {
    lastLostSilence_.store(silence);
    {
        // One step, so that a connection made meanwhile is never the one reported lost.
        std::lock_guard lock(socketLock_);
        RetireSocket();
        lostGeneration_ = generation_;
    }
    NotifyClosed();
    return false;
}

}  // namespace skarn::client
