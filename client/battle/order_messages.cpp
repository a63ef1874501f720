/*
 * Turns the local player's orders into protocol messages and sends them through the battle's
 * client. The battle is only read here, so an order changes no unit by itself. The approach
 * functions are meant to be asked repeatedly: they answer true when the unit is ready and
 * otherwise send a course that brings it closer or turns it. Lookups of own units go through
 * LocalUnit, and most orders for a missing unit send nothing.
 */
#include "client/battle/order_messages.h"

#include <algorithm>
#include <cstdlib>

#include "client/battle/battle_state.h"
#include "client/battle/player.h"
#include "client/battle/unit.h"
#include "client/shell/net_client.h"
#include "common/math/cmath.h"
#include "common/protocol/messages.h"

namespace skarn::client::battle {

namespace {

namespace protocol = skarn::protocol;

// Approach points stay one unit inside the field.
constexpr int kApproachMaxX = protocol::kFieldWidth - 1;
constexpr int kApproachMaxY = protocol::kFieldHeight - 1;
constexpr int kShortRange = 40;
constexpr float kShortRangeStop = 0.4f;
constexpr float kStop = 0.8f;

const CUnit* LocalUnit(const BattleState& battle, int slot) {
    // Null before the first Start as well as for a slot without a unit, so callers have one test
    // for both.
    return battle.me != nullptr ? battle.me->Unit(slot) : nullptr;
}

// Where a course toward (tx, ty) stops: range * k short of the target on the line from the unit.
int StopShort(int target, int delta, float dist, int range) {
    // Works on one axis at a time; the factor puts the stop well inside the range, so rounding
    // does not leave the unit just outside it. From (0, 0) to (300, 400) with range 100, the
    // distance is 500 and the stop about (252, 336), 80 short of the target.
    const float k = range < kShortRange ? kShortRangeStop : kStop;
    return target - static_cast<int>(static_cast<float>(delta) / dist * static_cast<float>(range) * k);
}

// Angle between two directions, the short way round: 0..32768.
int AngleApart(int a, int b) {
    // The mask brings a negative difference into one turn. For 65000 and 500 it leaves 64500, and
    // the other way round is 1036, which is returned.
    const int d = (a - b) & 0xFFFF;
    return std::min(d, CMath::kFullTurn - d);
}

uint8_t Index(int value) {
    // Keeps only the low 8 bits, as Word keeps the low 16; Clamp16 instead limits the value to its
    // range.
    return static_cast<uint8_t>(value);
}

uint16_t Word(int value) {
    return static_cast<uint16_t>(value);
}

uint16_t Clamp16(int value, int limit) {
    return static_cast<uint16_t>(std::clamp(value, 0, limit));
}

}  // namespace

// Destinations outside the field are pulled to its edge, so -5 is sent as 0. Position and heading
// are only cut to 16 bits, so the caller passes a position that already fits.
void SendCourse(const BattleState& battle, const CourseOrder& order) {
    battle.Net().Send(protocol::Course{
        .owner = Index(battle.localIndex),
        .unit = Index(order.unit),
        .x = Word(order.x),
        .y = Word(order.y),
        .heading = Word(order.heading),
        .destinationX = Clamp16(order.destinationX, protocol::kFieldWidth),
        .destinationY = Clamp16(order.destinationY, protocol::kFieldHeight),
        .speedFactor = static_cast<int8_t>(order.speedFactor),
    });
}

void SendCourseFromHere(const BattleState& battle, int unit, int destinationX, int destinationY,
                        int speedFactor) {
    if (const CUnit* own = LocalUnit(battle, unit)) {
        SendCourse(battle, {unit, own->x, own->y, own->heading, destinationX, destinationY, speedFactor});
    }
}

// With moving allowed, true means in range and facing the target within the tolerance. With moving
// not allowed the distance is ignored, and true means only that the unit faces the target.
bool ApproachPoint(const BattleState& battle, int unit, int tx, int ty, int range, int tolerance,
                   int moveAllowed) {
    const CUnit* own = LocalUnit(battle, unit);
    if (own == nullptr) {
        return false;
    }
    const int dx = tx - own->x;
    const int dy = ty - own->y;
    // The squares are taken in 64 bits, since a distance of 50000 already gives 2500000000, more
    // than a 32-bit int holds.
    const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
    // Only the low byte of moveAllowed counts. Passing this test also means d2 is above zero, so
    // StopShort does not divide by zero.
    if (d2 > static_cast<int64_t>(range) * range && (moveAllowed & 0xFF) != 0) {
        const float dist = CMath::Sqrt(static_cast<float>(d2));
        const int stopX = std::clamp(StopShort(tx, dx, dist, range), 0, kApproachMaxX);
        const int stopY = std::clamp(StopShort(ty, dy, dist, range), 0, kApproachMaxY);
        SendCourse(battle, {unit, own->x, own->y, own->heading, stopX, stopY, kOrdinaryMove});
        return false;
    }
    // Headings near 65535 and bearings near 0 face the same way, so compare them the short way round.
    if (AngleApart(CMath::Atan2(dx, dy), own->heading) <= tolerance) {
        return true;
    }
    SendCourse(battle, {unit, own->x, own->y, own->heading, tx, ty, kTurnOnly});
    return false;
}

bool ApproachUnit(const BattleState& battle, int unit, int owner, int targetUnit, int range, int tolerance,
                  int moveAllowed) {
    const CUnit* target = battle.UnitAt(owner, targetUnit);
    // A target that is gone gives false, and no course is sent.
    return target != nullptr &&
           ApproachPoint(battle, unit, target->x, target->y, range, tolerance, moveAllowed);
}

void SendSnapshot(const BattleState& battle, int addressee) {
    protocol::UnitSnapshot snapshot;
    snapshot.participant = Index(addressee);
    if (battle.me != nullptr && battle.me->active) {
        for (int slot = 0; slot < kUnitsPerParticipant; ++slot) {
            const CUnit& unit = *battle.me->units[slot];
            // Empty slots are left out, so each record carries its own slot number instead of
            // relying on its place in the list.
            if (!unit.exists) {
                continue;
            }
            snapshot.records.push_back({Index(slot), Word(unit.count), Word(unit.x), Word(unit.y),
                                        Word(unit.heading), Word(unit.destX), Word(unit.destY),
                                        static_cast<int8_t>(unit.speedFactor)});
        }
    }
    // Sent even without records, so the addressee gets an answer when the local player is missing
    // or inactive.
    battle.Net().Send(snapshot);
}

void SendSplit(const BattleState& battle, int count) {
    const int source = battle.orders.selectedFleet;
    const CUnit* fleet = LocalUnit(battle, source);
    // Only slots below kFleets can be split; a selected unit of another kind is ignored.
    if (fleet == nullptr || source >= kFleets) {
        return;
    }
    for (int slot = 0; slot < kFleets; ++slot) {
        if (!battle.me->units[slot]->exists) {
            // The first free fleet slot takes the new unit. Its creation is sent before its
            // course, because the course names that slot. The course ends at the source fleet's
            // own position, so the new fleet begins there. With all slots taken, nothing is sent.
            SendCreateUnit(battle, source, slot, count);
            SendCourse(battle, {slot, fleet->x, fleet->y, fleet->heading, fleet->x, fleet->y, kOrdinaryMove});
            return;
        }
    }
}

void SendEffect(const BattleState& battle, int kind, int owner, int unit, int otherOwner, int otherUnit) {
    // Without another end, the effect's second end becomes the local player's unit with the same
    // slot number, whatever otherUnit held.
    if (otherOwner == kNoOtherEnd) {
        otherOwner = battle.localIndex;
        otherUnit = unit;
    }
    battle.Net().Send(
        protocol::Effect{Index(kind), Index(owner), Index(unit), Index(otherOwner), Index(otherUnit)});
}

// The message names the attacker by slot alone, without its owner, so attackingUnit must be a slot
// of the local player.
void SendAttack(const BattleState& battle, int weaponType, int attackingUnit, int targetOwner,
                int targetUnit) {
    battle.Net().Send(
        protocol::Attack{Index(weaponType), Index(attackingUnit), Index(targetOwner), Index(targetUnit)});
}

void SendCreateUnit(const BattleState& battle, int sourceUnit, int newUnit, int count) {
    battle.Net().Send(protocol::CreateUnit{Index(sourceUnit), Index(newUnit), Word(count)});
}

void SendSupply(const BattleState& battle, int supplyingUnit, int targetParticipant, int targetUnit) {
    battle.Net().Send(
        protocol::SupplyRequest{Index(supplyingUnit), Index(targetParticipant), Index(targetUnit)});
}

}  // namespace skarn::client::battle
