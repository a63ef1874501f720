#pragma once

// Range checks that every handler applies before it uses an index from a message; a message that
// names an index outside its range is ignored. The handlers add the conditions of their own state.

#include "common/protocol/messages.h"

namespace skarn::protocol {

constexpr bool IsLobbyPosition(int position) {
    return position >= 0 && position < kLobbyPositions;
}
constexpr bool IsChannelIndex(int channel) {
    return channel >= 0 && channel < kChannels;
}
constexpr bool IsTeam(int team) {
    return team >= 0 && team < kTeams;
}
constexpr bool IsParticipantIndex(int participant) {
    return participant >= 0 && participant < kParticipants;
}
// A unit owner: a participant or the bases.
constexpr bool IsUnitOwner(int owner) {
    return IsParticipantIndex(owner) || owner == kBasesOwner;
}
// A participant's units are 0..59; the bases are 0..3.
constexpr bool IsUnitIndex(int owner, int unit) {
    if (owner == kBasesOwner) {
        return unit >= 0 && unit < kBases;
    }
    return IsParticipantIndex(owner) && unit >= 0 && unit < kUnitsPerParticipant;
}
constexpr bool IsParticipantUnit(int unit) {
    return unit >= 0 && unit < kUnitsPerParticipant;
}
constexpr bool IsWeaponType(int type) {
    return type >= 0 && type < kWeaponTypes;
}
constexpr bool IsChatAddressee(int addressee) {
    return addressee >= 0 && addressee <= kChatToEverybody;
}
constexpr int TeamOfParticipant(int participant) {
    return participant / kPlacesPerTeam;
}

// The indices a message names, checked against their ranges. Positions that depend on the receiver's
// state (MemberInfo, MemberLeft, ChatLine senders) are left to the handler.
bool IndicesInRange(const CreateChannel& message);
bool IndicesInRange(const DeleteChannel& message);
bool IndicesInRange(const EnterChannel& message);
bool IndicesInRange(const Chat& message);
bool IndicesInRange(const Attack& message);  // any weapon type: the ones above 4 do no damage
bool IndicesInRange(const SupplyRequest& message);
bool IndicesInRange(const CreateUnit& message);
bool IndicesInRange(const UnitSnapshot& message);  // addressee or sender 0..19, n and every unit index
bool IndicesInRange(const Course& message);        // owner 0..20 with its unit range
bool IndicesInRange(const Effect& message);
bool IndicesInRange(const ChannelInfo& message);
bool IndicesInRange(const ChannelDeleted& message);
bool IndicesInRange(const EnterAccepted& message);
bool IndicesInRange(const UnitCount& message);
bool IndicesInRange(const UnitCreated& message);
bool IndicesInRange(const SupplyGrant& message);

}  // namespace skarn::protocol
