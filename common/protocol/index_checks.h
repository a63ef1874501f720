#pragma once

// The index ranges a message field can name. A message declares the range of each index field, and
// a message that names an index outside its range is ignored before any handler sees it; handlers
// add the conditions of their own state.

#include "common/protocol/opcodes.h"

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

// The range of a single index field. A unit named with its owner is a pair (field::OwnedUnit).
enum class Range {
    kChannel,
    kTeam,
    kParticipant,
    kParticipantUnit,
    kWeaponType,
    kChatAddressee,
};

constexpr bool InRange(Range range, int value) {
    switch (range) {
        case Range::kChannel:
            return IsChannelIndex(value);
        case Range::kTeam:
            return IsTeam(value);
        case Range::kParticipant:
            return IsParticipantIndex(value);
        case Range::kParticipantUnit:
            return IsParticipantUnit(value);
        case Range::kWeaponType:
            return IsWeaponType(value);
        case Range::kChatAddressee:
            return IsChatAddressee(value);
    }
    return false;
}

}  // namespace skarn::protocol
