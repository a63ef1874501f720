#include "client/shell/net_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "client/battle/battle_state.h"
#include "client/shell/message_observer.h"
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

// How long the receive thread waits for data in one pass.
constexpr int kReadableWaitMilliseconds = 300;
// How long a send waits in all for a socket that takes no more bytes before the rest is dropped.
constexpr int kSendStallMilliseconds = 2000;
// The longest chat text a player may send; the wire itself carries up to protocol::kMaxChatTextBytes.
constexpr size_t kMaxPlayerChatBytes = 8190;
static_assert(kMaxPlayerChatBytes <= protocol::kMaxChatTextBytes);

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

uint16_t Clamp16(int value, int limit) {
    return static_cast<uint16_t>(std::clamp(value, 0, limit));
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

template <typename Message>
void CNetClient::SendMessage(const Message& message) {
    SendBytes(protocol::Encode(message));
}

void CNetClient::SendBytes(const std::vector<uint8_t>& bytes) {
    if (MessageObserver* observer = observer_.load(std::memory_order_acquire)) {
        observer->OnSent(bytes.data(), bytes.size());
    }
    Transmit(bytes.data(), bytes.size());
}

void CNetClient::SendKeepAlive() {
    SendMessage(protocol::KeepAlive{});
}

void CNetClient::SendLogin(const std::string& name) {
    SendMessage(protocol::Login{name, protocol::kProgramVersion});
}

void CNetClient::SendCreateChannel(int index, const std::string& name, const std::string teamNames[4],
                                   const std::string& password, int maxEn, const int settings[8],
                                   int options) {
    protocol::CreateChannel message;
    message.channel = static_cast<uint8_t>(index);
    message.name = name;
    for (int team = 0; team < protocol::kTeams; ++team) {
        message.teams[team] = teamNames[team];
    }
    message.password = password;
    message.maxEn = static_cast<uint16_t>(maxEn);
    for (int type = 0; type < protocol::kChannelWeaponSettings; ++type) {
        message.weaponSettings[type] = static_cast<uint8_t>(settings[type]);
    }
    message.options = static_cast<uint16_t>(options);
    SendMessage(message);
}

void CNetClient::SendDeleteChannel(int index) {
    SendMessage(protocol::DeleteChannel{static_cast<uint8_t>(index)});
}

void CNetClient::SendEnterChannel(int index, int team, int atk, int def, int spd, int weapon1, int weapon2,
                                  const std::string& password) {
    SendMessage(protocol::EnterChannel{static_cast<uint8_t>(index), static_cast<uint8_t>(team),
                                       static_cast<uint8_t>(atk), static_cast<uint8_t>(def),
                                       static_cast<uint8_t>(spd), static_cast<uint8_t>(weapon1),
                                       static_cast<uint8_t>(weapon2), password});
}

void CNetClient::SendLeave() {
    SendMessage(protocol::LeaveChannel{});
}

void CNetClient::SendChat(int addressee, const std::string& text) {
    if (text.size() > kMaxPlayerChatBytes) {
        return;
    }
    SendMessage(protocol::Chat{static_cast<uint8_t>(addressee), text});
}

void CNetClient::SendCreateUnit(int source, int newUnit, int value) {
    SendMessage(protocol::CreateUnit{static_cast<uint8_t>(source), static_cast<uint8_t>(newUnit),
                                     static_cast<uint16_t>(value)});
}

void CNetClient::SendAttack(int weaponType, int attackingUnit, int targetOwner, int targetUnit) {
    SendMessage(protocol::Attack{static_cast<uint8_t>(weaponType), static_cast<uint8_t>(attackingUnit),
                                 static_cast<uint8_t>(targetOwner), static_cast<uint8_t>(targetUnit)});
}

void CNetClient::SendCourse(int unit, int x, int y, int heading, int destinationX, int destinationY,
                            int speedFactor) {
    protocol::Course message;
    message.owner = static_cast<uint8_t>(Battle().localIndex);
    message.unit = static_cast<uint8_t>(unit);
    message.x = static_cast<uint16_t>(x);
    message.y = static_cast<uint16_t>(y);
    message.heading = static_cast<uint16_t>(heading);
    message.destinationX = Clamp16(destinationX, protocol::kFieldWidth);
    message.destinationY = Clamp16(destinationY, protocol::kFieldHeight);
    message.speedFactor = static_cast<int8_t>(speedFactor);
    SendMessage(message);
}

void CNetClient::SendSupply(int supplyingUnit, int targetParticipant, int targetUnit) {
    SendMessage(protocol::SupplyRequest{static_cast<uint8_t>(supplyingUnit),
                                        static_cast<uint8_t>(targetParticipant),
                                        static_cast<uint8_t>(targetUnit)});
}

void CNetClient::SendEffect(int kind, int owner, int unit, int otherOwner, int otherUnit) {
    // An effect without another end names the sender's own unit there.
    if (otherOwner < 0) {
        otherOwner = Battle().localIndex;
        otherUnit = unit;
    }
    SendMessage(protocol::Effect{static_cast<uint8_t>(kind), static_cast<uint8_t>(owner),
                                 static_cast<uint8_t>(unit), static_cast<uint8_t>(otherOwner),
                                 static_cast<uint8_t>(otherUnit)});
}

}  // namespace skarn::client
