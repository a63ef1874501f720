#pragma once

// Every message of the protocol in both directions. Each record writes its exact bytes (AppendTo,
// or Encode for a fresh buffer) and reads itself back from one framed message (Read). Read takes
// what a framer handed on: the caller dispatched on the opcode and the framer checked the trailer,
// so Read checks only the length; it is empty when the length does not fit the message.
// Text fields carry Shift-JIS byte strings; a text longer than its field is cut without splitting a
// character, and a received text ends at its terminator or at the end of its field.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/protocol/opcodes.h"

namespace skarn::protocol {

using Bytes = std::vector<uint8_t>;

template <typename Message>
Bytes Encode(const Message& message) {
    Bytes bytes;
    message.AppendTo(bytes);
    return bytes;
}

using TeamNames = std::array<std::string, kTeams>;
using WeaponSettings = std::array<uint8_t, kChannelWeaponSettings>;

// Client to server.

struct Login {
    std::string name;
    std::string version;  // the raw version field up to its terminator: "0.357c" from a current client
    void AppendTo(Bytes& out) const;
    static std::optional<Login> Read(ByteSpan message);
};

struct CreateChannel {
    uint8_t channel = 0;
    std::string name;
    TeamNames teams;
    std::string password;
    uint16_t maxEn = 0;
    WeaponSettings weaponSettings{};
    uint16_t options = 0;
    bool HasBases() const { return (options & kChannelHasBases) != 0; }
    void AppendTo(Bytes& out) const;
    static std::optional<CreateChannel> Read(ByteSpan message);
};

struct DeleteChannel {
    uint8_t channel = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<DeleteChannel> Read(ByteSpan message);
};

struct EnterChannel {
    uint8_t channel = 0;
    uint8_t team = 0;
    uint8_t atk = 0;
    uint8_t def = 0;
    uint8_t spd = 0;
    uint8_t weapon1 = 0;
    uint8_t weapon2 = 0;
    std::string password;
    void AppendTo(Bytes& out) const;
    static std::optional<EnterChannel> Read(ByteSpan message);
};

struct LeaveChannel {
    void AppendTo(Bytes& out) const;
    static std::optional<LeaveChannel> Read(ByteSpan message);
};

struct Chat {
    uint8_t addressee = kChatToEverybody;  // team 0..3 or 4 for everybody
    std::string text;
    void AppendTo(Bytes& out) const;
    static std::optional<Chat> Read(ByteSpan message);
};

struct Attack {
    uint8_t weaponType = 0;
    uint8_t attackingUnit = 0;
    uint8_t targetOwner = 0;
    uint8_t targetUnit = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<Attack> Read(ByteSpan message);
};

struct SupplyRequest {
    uint8_t supplyingUnit = 0;
    uint8_t targetParticipant = 0;
    uint8_t targetUnit = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<SupplyRequest> Read(ByteSpan message);
};

struct CreateUnit {
    uint8_t sourceUnit = 0;
    uint8_t newUnit = 0;
    uint16_t count = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<CreateUnit> Read(ByteSpan message);
};

// Both directions.

struct KeepAlive {
    void AppendTo(Bytes& out) const;
    static std::optional<KeepAlive> Read(ByteSpan message);
};

struct SnapshotRecord {
    uint8_t unit = 0;
    uint16_t count = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t heading = 0;
    uint16_t destinationX = 0;
    uint16_t destinationY = 0;
    int8_t speedFactor = 0;
    bool operator==(const SnapshotRecord&) const = default;
};

struct UnitSnapshot {
    uint8_t participant = 0;              // to the server: the addressee; from the server: the sender
    std::vector<SnapshotRecord> records;  // at most 60 are written
    void AppendTo(Bytes& out) const;
    static std::optional<UnitSnapshot> Read(ByteSpan message);
};

struct Course {
    uint8_t owner = 0;
    uint8_t unit = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t heading = 0;
    uint16_t destinationX = 0;
    uint16_t destinationY = 0;
    int8_t speedFactor = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<Course> Read(ByteSpan message);
};

struct Effect {
    uint8_t kind = 0;  // an effect:: letter
    uint8_t owner = 0;
    uint8_t unit = 0;
    uint8_t otherOwner = 0;
    uint8_t otherUnit = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<Effect> Read(ByteSpan message);
};

// Server to client.

struct LoginResult {
    uint8_t result = login_result::kAccepted;
    void AppendTo(Bytes& out) const;
    static std::optional<LoginResult> Read(ByteSpan message);
};

struct ChannelInfo {
    uint8_t channel = 0;
    std::string name;
    TeamNames teams;
    void AppendTo(Bytes& out) const;
    static std::optional<ChannelInfo> Read(ByteSpan message);
};

struct ChannelDeleted {
    uint8_t channel = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<ChannelDeleted> Read(ByteSpan message);
};

struct MemberInfo {
    uint8_t index = 0;  // lobby position in the lobby, participant index in a channel
    std::string name;
    uint8_t atk = 0;
    uint8_t def = 0;
    uint8_t spd = 0;
    uint8_t weapon1 = 0;
    uint8_t weapon2 = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<MemberInfo> Read(ByteSpan message);
};

struct MemberLeft {
    uint8_t index = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<MemberLeft> Read(ByteSpan message);
};

struct EnterAccepted {
    uint8_t participant = 0;
    std::string channelName;
    TeamNames teams;
    uint16_t maxEn = 0;
    WeaponSettings weaponSettings{};
    void AppendTo(Bytes& out) const;
    static std::optional<EnterAccepted> Read(ByteSpan message);
};

struct LobbyCounts {
    uint8_t lobby = 0;
    std::array<std::array<uint8_t, kTeams>, kChannels> teams{};  // [channel][team]
    void AppendTo(Bytes& out) const;
    static std::optional<LobbyCounts> Read(ByteSpan message);
};

struct ChatLine {
    uint8_t sender = 0;  // lobby position or participant index; the receiver's own for a server reply
    uint8_t kind = 0;    // the Chat addressee 0..4, or 5 for a server message
    std::string name;
    std::string text;
    void AppendTo(Bytes& out) const;
    static std::optional<ChatLine> Read(ByteSpan message);
};

struct UnitCount {
    uint8_t owner = 0;
    uint8_t unit = 0;
    uint16_t count = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<UnitCount> Read(ByteSpan message);
};

struct UnitCreated {
    uint8_t owner = 0;
    uint8_t unit = 0;
    uint16_t count = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<UnitCreated> Read(ByteSpan message);
};

struct SupplyGrant {
    uint8_t participant = 0;
    uint8_t unit = 0;
    uint16_t en = 0;
    uint8_t ammunition1 = 0;
    uint8_t ammunition2 = 0;
    void AppendTo(Bytes& out) const;
    static std::optional<SupplyGrant> Read(ByteSpan message);
};

// The longest text a Chat or ChatLine can declare (L counts the terminator in 16 bits).
inline constexpr size_t kMaxChatTextBytes = 0xFFFF - 1;

}  // namespace skarn::protocol
