#pragma once

// Every message of the protocol in both directions, each declared once: its opcode, the way it
// travels and its fields in wire order. The codec (codec.h), the length tables of both directions
// and the index checks all follow from these declarations; adding a message means declaring it
// here, naming it in AllMessages and writing its handlers.
// Text fields carry Shift-JIS byte strings; a text longer than its field is cut without splitting a
// character, and a received text ends at its terminator or at the end of its field.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/protocol/codec.h"

namespace skarn::protocol {

using TeamNames = std::array<std::string, kTeams>;
using WeaponSettings = std::array<uint8_t, kChannelWeaponSettings>;

using field::Index;
using field::OwnedUnit;
using field::TextField;

// Client to server.

struct Login {
    static constexpr uint8_t kOpcode = 'L';
    static constexpr Travels kTravels = Travels::kToServer;
    std::string name;
    std::string version;  // the raw version field up to its terminator: "0.357c" from a current client
    static constexpr auto Fields() {
        return FieldList(TextField<kNameField>(&Login::name), TextField<kVersionField>(&Login::version));
    }
};

struct CreateChannel {
    static constexpr uint8_t kOpcode = 'C';
    static constexpr Travels kTravels = Travels::kToServer;
    uint8_t channel = 0;
    std::string name;
    TeamNames teams;
    std::string password;
    uint16_t maxEn = 0;
    WeaponSettings weaponSettings{};
    uint16_t options = 0;
    bool HasBases() const { return (options & kChannelHasBases) != 0; }
    static constexpr auto Fields() {
        return FieldList(
            Index{&CreateChannel::channel, Range::kChannel}, TextField<kNameField>(&CreateChannel::name),
            TextField<kNameField>(&CreateChannel::teams), TextField<kPasswordField>(&CreateChannel::password),
            &CreateChannel::maxEn, &CreateChannel::weaponSettings, &CreateChannel::options);
    }
};

struct DeleteChannel {
    static constexpr uint8_t kOpcode = 'D';
    static constexpr Travels kTravels = Travels::kToServer;
    uint8_t channel = 0;
    static constexpr auto Fields() { return FieldList(Index{&DeleteChannel::channel, Range::kChannel}); }
};

struct EnterChannel {
    static constexpr uint8_t kOpcode = 'I';
    static constexpr Travels kTravels = Travels::kToServer;
    uint8_t channel = 0;
    uint8_t team = 0;
    uint8_t atk = 0;
    uint8_t def = 0;
    uint8_t spd = 0;
    uint8_t weapon1 = 0;
    uint8_t weapon2 = 0;
    std::string password;
    static constexpr auto Fields() {
        return FieldList(Index{&EnterChannel::channel, Range::kChannel},
                         Index{&EnterChannel::team, Range::kTeam}, &EnterChannel::atk, &EnterChannel::def,
                         &EnterChannel::spd, Index{&EnterChannel::weapon1, Range::kWeaponType},
                         Index{&EnterChannel::weapon2, Range::kWeaponType},
                         TextField<kPasswordField>(&EnterChannel::password));
    }
};

struct LeaveChannel {
    static constexpr uint8_t kOpcode = 'O';
    static constexpr Travels kTravels = Travels::kToServer;
    static constexpr auto Fields() { return FieldList(); }
};

struct Chat {
    static constexpr uint8_t kOpcode = 'c';
    static constexpr Travels kTravels = Travels::kToServer;
    uint8_t addressee = kChatToEverybody;  // team 0..3 or 4 for everybody
    std::string text;
    static constexpr auto Fields() {
        return FieldList(Index{&Chat::addressee, Range::kChatAddressee}, field::CountedText{&Chat::text});
    }
};

// Any weapon type is in range: the ones above 4 do no damage.
struct Attack {
    static constexpr uint8_t kOpcode = 'd';
    static constexpr Travels kTravels = Travels::kToServer;
    uint8_t weaponType = 0;
    uint8_t attackingUnit = 0;
    uint8_t targetOwner = 0;
    uint8_t targetUnit = 0;
    static constexpr auto Fields() {
        return FieldList(&Attack::weaponType, Index{&Attack::attackingUnit, Range::kParticipantUnit},
                         OwnedUnit{&Attack::targetOwner, &Attack::targetUnit});
    }
};

struct SupplyRequest {
    static constexpr uint8_t kOpcode = 'p';
    static constexpr Travels kTravels = Travels::kToServer;
    uint8_t supplyingUnit = 0;
    uint8_t targetParticipant = 0;
    uint8_t targetUnit = 0;
    static constexpr auto Fields() {
        return FieldList(Index{&SupplyRequest::supplyingUnit, Range::kParticipantUnit},
                         Index{&SupplyRequest::targetParticipant, Range::kParticipant},
                         Index{&SupplyRequest::targetUnit, Range::kParticipantUnit});
    }
};

struct CreateUnit {
    static constexpr uint8_t kOpcode = 'u';
    static constexpr Travels kTravels = Travels::kToServer;
    uint8_t sourceUnit = 0;
    uint8_t newUnit = 0;
    uint16_t count = 0;
    static constexpr auto Fields() {
        return FieldList(Index{&CreateUnit::sourceUnit, Range::kParticipantUnit},
                         Index{&CreateUnit::newUnit, Range::kParticipantUnit}, &CreateUnit::count);
    }
};

// Both directions.

struct KeepAlive {
    static constexpr uint8_t kOpcode = 'S';
    static constexpr Travels kTravels = Travels::kBothWays;
    static constexpr auto Fields() { return FieldList(); }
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
    static constexpr auto Fields() {
        return FieldList(Index{&SnapshotRecord::unit, Range::kParticipantUnit}, &SnapshotRecord::count,
                         &SnapshotRecord::x, &SnapshotRecord::y, &SnapshotRecord::heading,
                         &SnapshotRecord::destinationX, &SnapshotRecord::destinationY,
                         &SnapshotRecord::speedFactor);
    }
};

struct UnitSnapshot {
    static constexpr uint8_t kOpcode = 'W';
    static constexpr Travels kTravels = Travels::kBothWays;
    uint8_t participant = 0;              // to the server: the addressee; from the server: the sender
    std::vector<SnapshotRecord> records;  // at most 60 are written
    static constexpr auto Fields() {
        return FieldList(Index{&UnitSnapshot::participant, Range::kParticipant},
                         field::Records{&UnitSnapshot::records, kMaxSnapshotRecords});
    }
};

// Every record names a unit 0..59; the list's length is checked with the message.
inline bool RecordsInRange(const UnitSnapshot& snapshot) {
    return std::all_of(snapshot.records.begin(), snapshot.records.end(),
                       [](const SnapshotRecord& record) { return IndicesInRange(record); });
}

struct Course {
    static constexpr uint8_t kOpcode = 'm';
    static constexpr Travels kTravels = Travels::kBothWays;
    uint8_t owner = 0;
    uint8_t unit = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t heading = 0;
    uint16_t destinationX = 0;
    uint16_t destinationY = 0;
    int8_t speedFactor = 0;
    static constexpr auto Fields() {
        return FieldList(OwnedUnit{&Course::owner, &Course::unit}, &Course::x, &Course::y, &Course::heading,
                         &Course::destinationX, &Course::destinationY, &Course::speedFactor);
    }
};

struct Effect {
    static constexpr uint8_t kOpcode = 'e';
    static constexpr Travels kTravels = Travels::kBothWays;
    uint8_t kind = 0;  // an effect:: letter
    uint8_t owner = 0;
    uint8_t unit = 0;
    uint8_t otherOwner = 0;
    uint8_t otherUnit = 0;
    static constexpr auto Fields() {
        return FieldList(&Effect::kind, OwnedUnit{&Effect::owner, &Effect::unit},
                         OwnedUnit{&Effect::otherOwner, &Effect::otherUnit});
    }
};

// Server to client. The positions of MemberInfo, MemberLeft and ChatLine depend on the receiver's
// state (lobby or channel), so their handlers check them.

struct LoginResult {
    static constexpr uint8_t kOpcode = 'L';
    static constexpr Travels kTravels = Travels::kToClient;
    uint8_t result = login_result::kAccepted;
    static constexpr auto Fields() { return FieldList(&LoginResult::result); }
};

struct ChannelInfo {
    static constexpr uint8_t kOpcode = 'C';
    static constexpr Travels kTravels = Travels::kToClient;
    uint8_t channel = 0;
    std::string name;
    TeamNames teams;
    static constexpr auto Fields() {
        return FieldList(Index{&ChannelInfo::channel, Range::kChannel},
                         TextField<kNameField>(&ChannelInfo::name),
                         TextField<kNameField>(&ChannelInfo::teams));
    }
};

struct ChannelDeleted {
    static constexpr uint8_t kOpcode = 'D';
    static constexpr Travels kTravels = Travels::kToClient;
    uint8_t channel = 0;
    static constexpr auto Fields() { return FieldList(Index{&ChannelDeleted::channel, Range::kChannel}); }
};

struct MemberInfo {
    static constexpr uint8_t kOpcode = 'I';
    static constexpr Travels kTravels = Travels::kToClient;
    uint8_t index = 0;  // lobby position in the lobby, participant index in a channel
    std::string name;
    uint8_t atk = 0;
    uint8_t def = 0;
    uint8_t spd = 0;
    uint8_t weapon1 = 0;
    uint8_t weapon2 = 0;
    static constexpr auto Fields() {
        return FieldList(&MemberInfo::index, TextField<kNameField>(&MemberInfo::name), &MemberInfo::atk,
                         &MemberInfo::def, &MemberInfo::spd, &MemberInfo::weapon1, &MemberInfo::weapon2);
    }
};

struct MemberLeft {
    static constexpr uint8_t kOpcode = 'O';
    static constexpr Travels kTravels = Travels::kToClient;
    uint8_t index = 0;
    static constexpr auto Fields() { return FieldList(&MemberLeft::index); }
};

struct EnterAccepted {
    static constexpr uint8_t kOpcode = 'P';
    static constexpr Travels kTravels = Travels::kToClient;
    uint8_t participant = 0;
    std::string channelName;
    TeamNames teams;
    uint16_t maxEn = 0;
    WeaponSettings weaponSettings{};
    static constexpr auto Fields() {
        return FieldList(Index{&EnterAccepted::participant, Range::kParticipant},
                         TextField<kNameField>(&EnterAccepted::channelName),
                         TextField<kNameField>(&EnterAccepted::teams), &EnterAccepted::maxEn,
                         &EnterAccepted::weaponSettings);
    }
};

struct LobbyCounts {
    static constexpr uint8_t kOpcode = 'Y';
    static constexpr Travels kTravels = Travels::kToClient;
    uint8_t lobby = 0;
    std::array<std::array<uint8_t, kTeams>, kChannels> teams{};  // [channel][team]
    static constexpr auto Fields() { return FieldList(&LobbyCounts::lobby, &LobbyCounts::teams); }
};

struct ChatLine {
    static constexpr uint8_t kOpcode = 'c';
    static constexpr Travels kTravels = Travels::kToClient;
    uint8_t sender = 0;  // lobby position or participant index; the receiver's own for a server reply
    uint8_t kind = 0;    // the Chat addressee 0..4, or 5 for a server message
    std::string name;
    std::string text;
    static constexpr auto Fields() {
        return FieldList(&ChatLine::sender, &ChatLine::kind, TextField<kNameField>(&ChatLine::name),
                         field::CountedText{&ChatLine::text});
    }
};

// A unit's count: UnitCount sets it, UnitCreated brings the unit into existence with it.
template <uint8_t Opcode>
struct OwnedUnitCount {
    static constexpr uint8_t kOpcode = Opcode;
    static constexpr Travels kTravels = Travels::kToClient;
    uint8_t owner = 0;
    uint8_t unit = 0;
    uint16_t count = 0;
    static constexpr auto Fields() {
        return FieldList(OwnedUnit{&OwnedUnitCount::owner, &OwnedUnitCount::unit}, &OwnedUnitCount::count);
    }
};
using UnitCount = OwnedUnitCount<'d'>;
using UnitCreated = OwnedUnitCount<'u'>;

struct SupplyGrant {
    static constexpr uint8_t kOpcode = 'p';
    static constexpr Travels kTravels = Travels::kToClient;
    uint8_t participant = 0;
    uint8_t unit = 0;
    uint16_t en = 0;
    uint8_t ammunition1 = 0;
    uint8_t ammunition2 = 0;
    static constexpr auto Fields() {
        return FieldList(Index{&SupplyGrant::participant, Range::kParticipant},
                         Index{&SupplyGrant::unit, Range::kParticipantUnit}, &SupplyGrant::en,
                         &SupplyGrant::ammunition1, &SupplyGrant::ammunition2);
    }
};

template <typename... Messages>
struct MessageList {};

// Every declared message; the length tables and the dispatch of both directions walk this list.
using AllMessages = MessageList<Login, CreateChannel, DeleteChannel, EnterChannel, LeaveChannel, Chat, Attack,
                                SupplyRequest, CreateUnit, KeepAlive, UnitSnapshot, Course, Effect,
                                LoginResult, ChannelInfo, ChannelDeleted, MemberInfo, MemberLeft,
                                EnterAccepted, LobbyCounts, ChatLine, UnitCount, UnitCreated, SupplyGrant>;

}  // namespace skarn::protocol
