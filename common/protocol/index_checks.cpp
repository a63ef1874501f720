/*
 * Tests whether the indexes a message names lie within their ranges, by joining the Is... checks
 * of index_checks.h with &&. The overloads read only the message and the shared limits and change
 * nothing, so they can run in any order once a message has been read. Values that are not indexes,
 * such as atk in EnterChannel or the coordinates in Course, are not looked at.
 */
#include "common/protocol/index_checks.h"

#include <algorithm>

namespace skarn::protocol {

bool IndicesInRange(const CreateChannel& message) {
    return IsChannelIndex(message.channel);
}

bool IndicesInRange(const DeleteChannel& message) {
    return IsChannelIndex(message.channel);
}

bool IndicesInRange(const EnterChannel& message) {
    return IsChannelIndex(message.channel) && IsTeam(message.team) && IsWeaponType(message.weapon1) &&
           IsWeaponType(message.weapon2);
}

// The upper bound is inclusive: kChatToEverybody itself is a valid addressee.
bool IndicesInRange(const Chat& message) {
    return IsChatAddressee(message.addressee);
}

// Owner 20 means the bases, so target 20/3 passes and 20/4 does not, while a participant's unit
// may go up to 59. The attacking unit comes without an owner and is held to 0..59.
bool IndicesInRange(const Attack& message) {
    return IsParticipantUnit(message.attackingUnit) && IsUnitIndex(message.targetOwner, message.targetUnit);
}

bool IndicesInRange(const SupplyRequest& message) {
    return IsParticipantUnit(message.supplyingUnit) && IsParticipantIndex(message.targetParticipant) &&
           IsParticipantUnit(message.targetUnit);
}

bool IndicesInRange(const CreateUnit& message) {
    return IsParticipantUnit(message.sourceUnit) && IsParticipantUnit(message.newUnit);
}

// One bad unit rejects the whole snapshot; an empty list passes.
bool IndicesInRange(const UnitSnapshot& message) {
    return IsParticipantIndex(message.participant) &&
           message.records.size() <= static_cast<size_t>(kMaxSnapshotRecords) &&
           std::all_of(message.records.begin(), message.records.end(),
                       [](const SnapshotRecord& record) { return IsParticipantUnit(record.unit); });
}

bool IndicesInRange(const Course& message) {
    return IsUnitIndex(message.owner, message.unit);
}

bool IndicesInRange(const Effect& message) {
    return IsUnitIndex(message.owner, message.unit) && IsUnitIndex(message.otherOwner, message.otherUnit);
}

bool IndicesInRange(const ChannelInfo& message) {
    return IsChannelIndex(message.channel);
}

bool IndicesInRange(const ChannelDeleted& message) {
    return IsChannelIndex(message.channel);
}

bool IndicesInRange(const EnterAccepted& message) {
    return IsParticipantIndex(message.participant);
}

bool IndicesInRange(const UnitCount& message) {
    return IsUnitIndex(message.owner, message.unit);
}

bool IndicesInRange(const UnitCreated& message) {
    return IsUnitIndex(message.owner, message.unit);
}

bool IndicesInRange(const SupplyGrant& message) {
    return IsParticipantIndex(message.participant) && IsParticipantUnit(message.unit);
}

}  // namespace skarn::protocol
