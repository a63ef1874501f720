#include "client/shell/net_client.h"

#include <algorithm>

#include "client/battle/battle_state.h"
#include "client/shell/message_observer.h"
#include "common/protocol/messages.h"

namespace skarn::client {

namespace {

namespace protocol = skarn::protocol;

// The longest chat text a player may send; the wire itself carries up to protocol::kMaxChatTextBytes.
constexpr size_t kMaxPlayerChatBytes = 8190;
static_assert(kMaxPlayerChatBytes <= protocol::kMaxChatTextBytes);

uint16_t Clamp16(int value, int limit) {
    return static_cast<uint16_t>(std::clamp(value, 0, limit));
}

}  // namespace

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
