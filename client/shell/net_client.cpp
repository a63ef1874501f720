#include "client/shell/net_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "client/shell/message_observer.h"
#include "client/shell/network_thread.h"
#include "client/shell/scene.h"
#include "common/net/stream_socket.h"
#include "common/text/text_table.h"
#include "common/time/millisecond_clock.h"
#include "engine/app/application.h"

namespace skarn::client {

using engine::CApplication;
namespace MessageBoxStyle = engine::MessageBoxStyle;

namespace {

namespace protocol = skarn::protocol;

// How long the receive thread waits for data in one pass.
constexpr int kReadableWaitMilliseconds = 300;
// How long a send waits in all for a socket that takes no more bytes before the rest is dropped.
constexpr int kSendStallMilliseconds = 2000;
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

CNetClient::CNetClient() = default;

CNetClient::~CNetClient() {
    CloseSocket();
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
    std::lock_guard sendGuard(sendLock_);
    std::lock_guard lock(socketLock_);
    if (socket_ >= 0) {
        shutdown(socket_, SHUT_RDWR);
        close(socket_);
        socket_ = -1;
    }
    ++generation_;
    if (MessageObserver* observer = observer_.load(std::memory_order_acquire)) {
        observer->OnConnectionClosed();
    }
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
        std::lock_guard sendGuard(sendLock_);
        std::lock_guard lock(socketLock_);
        socket_ = fd;
    }
    ResumeNetworkThread();
    return true;
}

void CNetClient::Disconnect() {
    CloseSocket();
}

bool CNetClient::WaitReadable() {
    const int fd = CurrentConnection().socket;
    if (fd >= 0) {
        pollfd readable{fd, POLLIN, 0};
        const uint32_t start = skarn::MillisecondClock();
        if (poll(&readable, 1, kReadableWaitMilliseconds) > 0 && (readable.revents & POLLIN) != 0) {
            return true;
        }
        // A failed socket reports at once; wait out the pass rather than spin.
        const uint32_t waited = skarn::MillisecondClock() - start;
        if (waited < static_cast<uint32_t>(kReadableWaitMilliseconds)) {
            skarn::SleepMilliseconds(kReadableWaitMilliseconds - waited);
        }
        return false;
    }
    skarn::SleepMilliseconds(kReadableWaitMilliseconds);
    return false;
}

bool CNetClient::ReceiveOnce() {
    MessageObserver* observer = observer_.load(std::memory_order_acquire);
    if (observer != nullptr) {
        observer->OnIdle();
    }
    if (!WaitReadable()) {
        return true;
    }
    const Connection connection = CurrentConnection();
    if (connection.socket < 0) {
        return true;
    }
    if (connection.generation != framedGeneration_) {
        // A new connection starts a fresh stream.
        framer_.Reset();
        framedGeneration_ = connection.generation;
    }
    const ssize_t received = recv(connection.socket, receiveBuffer_, sizeof(receiveBuffer_), 0);
    if (received == 0) {
        // Only the server's close counts; a socket this client closed meanwhile is not a lost server.
        const bool closedHere = CurrentConnection().generation != connection.generation;
        if (!closedHere && observer != nullptr) {
            observer->OnConnectionClosed();
        }
        return closedHere;
    }
    if (received < 0) {
        return true;
    }
    framer_.Feed(protocol::ByteSpan(receiveBuffer_, static_cast<size_t>(received)),
                 [observer](const protocol::FramedMessage& message) {
                     // Seen before the scene: a battle start opens the recording its first
                     // messages go into.
                     if (observer != nullptr) {
                         observer->OnReceived(message.bytes.data(), message.bytes.size());
                     }
                     DeliverToCurrentScene(message.bytes.data(), message.bytes.size());
                 });
    return true;
}

void CNetClient::Transmit(const uint8_t* bytes, size_t length) {
    std::lock_guard sendGuard(sendLock_);
    const int fd = CurrentConnection().socket;
    if (fd < 0) {
        return;
    }
    skarn::net::SendAll(fd, bytes, length, kSendStallMilliseconds, skarn::net::WhileConnecting::kWait);
}

void CNetClient::SendBytes(const std::vector<uint8_t>& bytes) {
    if (MessageObserver* observer = observer_.load(std::memory_order_acquire)) {
        observer->OnSent(bytes.data(), bytes.size());
    }
    Transmit(bytes.data(), bytes.size());
}

void CNetClient::Send(const protocol::Chat& chat) {
    if (chat.text.size() > protocol::kMaxPlayerChatBytes) {
        return;
    }
    SendBytes(protocol::Encode(chat));
}

}  // namespace skarn::client
