/*
 * Keeps one bot's picture of the battle by applying each relayed message to a fixed table of
 * participants and their units. Indexes from messages are checked before they reach the table, and
 * bad ones are dropped silently. A unit stores only its last course and the time that course
 * arrived; its present position is worked out on demand from these, so every handler that sets a
 * course must also set the start time.
 */
#include "tools/bot/bot_world.h"

#include <cmath>

#include "common/protocol/index_checks.h"

namespace skarn::bot {
namespace {

// The server's unit model: one tick is 16 ms; a leg at speed s takes 150 / (s / 2 + 50) ticks per
// field unit, with s = factor * (SPD + 30), or factor * (SPD + 10) / -6 backwards.
constexpr double kTickMilliseconds = 16.0;

// Factor 2 with SPD 20 gives speed 100 and (50 + 50) / 2400, about 0.042 units per millisecond.
// Factor -3 gives -90 / -6 = 15, halved to 7 in whole numbers, so 57 / 2400.
double FieldUnitsPerMillisecond(int speedFactor, int spd) {
    const int speed = speedFactor >= 0 ? speedFactor * (spd + 30) : speedFactor * (spd + 10) / -6;
    // Without this case the constant 50 would make a standing unit drift.
    if (speed == 0) {
        return 0.0;
    }
    return (speed / 2 + 50) / (150.0 * kTickMilliseconds);
}

}  // namespace

void BotWorld::Reset(int localIndex) {
    localIndex_ = localIndex;
    participants_ = {};
}

const BotWorld::Participant* BotWorld::Find(int participant) const {
    return protocol::IsUnitOwner(participant) ? &participants_[participant] : nullptr;
}

BotWorld::Participant* BotWorld::Find(int participant) {
    return protocol::IsUnitOwner(participant) ? &participants_[participant] : nullptr;
}

const BotWorld::Unit* BotWorld::LocalUnit(int unit) const {
    if (!protocol::IsParticipantUnit(unit)) {
        return nullptr;
    }
    const Unit& found = participants_[localIndex_].units[unit];
    return found.exists ? &found : nullptr;
}

void BotWorld::OnMemberInfo(const protocol::MemberInfo& member) {
    Participant* participant = Find(member.index);
    // The bases share the table but are no member, so a message may not overwrite their entry.
    if (participant == nullptr || member.index == protocol::kBasesOwner) {
        return;
    }
    // Fields are set one by one because replacing the whole entry would wipe the units already
    // known.
    participant->present = true;
    participant->name = member.name;
    participant->spd = member.spd;
    participant->weapon1 = member.weapon1;
    participant->weapon2 = member.weapon2;
}

void BotWorld::OnMemberLeft(int participant) {
    if (Participant* left = Find(participant); left != nullptr && participant != protocol::kBasesOwner) {
        *left = {};
    }
}

void BotWorld::OnUnitCreated(int owner, int unit, int count, uint32_t now) {
    if (!protocol::IsUnitIndex(owner, unit)) {
        return;
    }
    Unit& created = participants_[owner].units[unit];
    // A new unit starts where its source stands until its first course says otherwise.
    const Unit& source = participants_[owner].units[unit % protocol::kFleets];
    // Taken by value before the assignment below, since a unit with an index under kFleets is its
    // own source. Start and destination are then equal, so the unit stands still.
    const Position at = source.exists ? Estimate(source, participants_[owner].spd, now) : Position{0, 0};
    created = Unit{.exists = count > 0,
                   .count = count,
                   .x = at.x,
                   .y = at.y,
                   .destinationX = at.x,
                   .destinationY = at.y,
                   .courseStart = now};
}

void BotWorld::OnUnitCount(int owner, int unit, int count) {
    if (!protocol::IsUnitIndex(owner, unit)) {
        return;
    }
    Unit& changed = participants_[owner].units[unit];
    // The course stays untouched, even when a count of 0 marks the unit as gone.
    changed.count = count;
    changed.exists = count > 0;
}

void BotWorld::OnCourse(const protocol::Course& course, uint32_t now) {
    if (!protocol::IsUnitIndex(course.owner, course.unit)) {
        return;
    }
    // Neither count nor existence changes here; a course alone does not bring a unit into being.
    Unit& unit = participants_[course.owner].units[course.unit];
    unit.x = course.x;
    unit.y = course.y;
    unit.heading = course.heading;
    unit.destinationX = course.destinationX;
    unit.destinationY = course.destinationY;
    unit.speedFactor = course.speedFactor;
    unit.courseStart = now;
}

void BotWorld::OnSnapshot(const protocol::UnitSnapshot& snapshot, uint32_t now) {
    Participant* sender = Find(snapshot.participant);
    if (sender == nullptr) {
        return;
    }
    for (const protocol::SnapshotRecord& record : snapshot.records) {
        // One bad record is skipped and the rest still apply; units the snapshot leaves out keep
        // their old state.
        if (!protocol::IsParticipantUnit(record.unit)) {
            continue;
        }
        sender->units[record.unit] = Unit{.exists = record.count > 0,
                                          .count = record.count,
                                          .x = record.x,
                                          .y = record.y,
                                          .heading = record.heading,
                                          .destinationX = record.destinationX,
                                          .destinationY = record.destinationY,
                                          .speedFactor = record.speedFactor,
                                          .courseStart = now};
    }
}

BotWorld::Position BotWorld::Estimate(const Unit& unit, int spd, uint32_t now) {
    const double dx = unit.destinationX - unit.x;
    const double dy = unit.destinationY - unit.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // The unsigned difference survives a wrap of the clock, provided now is not earlier than the
    // course's start.
    const double travelled = FieldUnitsPerMillisecond(unit.speedFactor, spd) * (now - unit.courseStart);
    // Also keeps the division below away from a zero distance.
    if (distance < 1.0 || travelled >= distance) {
        return {unit.destinationX, unit.destinationY};
    }
    // From (0, 0) to (300, 400) at factor 2 and SPD 20, 6000 ms cover 250 of 500 units: share 0.5,
    // position (150, 200).
    const double share = travelled / distance;
    return {unit.x + static_cast<int>(dx * share), unit.y + static_cast<int>(dy * share)};
}

}  // namespace skarn::bot
