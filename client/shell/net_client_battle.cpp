// The senders that read the battle model: courses from a unit's present state, the approach rule,
// unit snapshots and fleet splits.

#include <algorithm>
#include <cstdlib>

#include "client/battle/battle_state.h"
#include "client/battle/player.h"
#include "client/battle/unit.h"
#include "client/shell/net_client.h"
#include "common/math/cmath.h"
#include "common/protocol/messages.h"

namespace skarn::client {

namespace {

namespace protocol = skarn::protocol;

// Approach points stay one unit inside the field.
constexpr int kApproachMaxX = protocol::kFieldWidth - 1;
constexpr int kApproachMaxY = protocol::kFieldHeight - 1;
constexpr int kShortRange = 40;
constexpr float kShortRangeStop = 0.4f;
constexpr float kStop = 0.8f;

// Null while there is no local player, so callers must check the result before using it.
const CUnit* LocalUnit(int slot) {
    const BattleState& battle = Battle();
    return battle.me != nullptr ? battle.me->Unit(slot) : nullptr;
}

// Where a course toward (tx, ty) stops: range * k short of the target on the line from the unit.
int StopShort(int target, int delta, float dist, int range) {
    const float k = range < kShortRange ? kShortRangeStop : kStop;
    // With a target at x 500, delta 400 and dist 400, range 100 stops 80 short at 420, and range
    // 30 stops 12 short at 488. Both lie inside the range, so a unit that arrives no longer needs
    // to move. dist must not be zero.
    return target - static_cast<int>(static_cast<float>(delta) / dist * static_cast<float>(range) * k);
}

// Angle between two directions, the short way round: 0..32768.
int AngleApart(int a, int b) {
    // The mask wraps negative differences: 100 and 65500 differ by -65400, which becomes 136.
    // Swapped, they give 65400, and the minimum brings that back to 136.
    const int d = (a - b) & 0xFFFF;
    return std::min(d, CMath::kFullTurn - d);
}

}  // namespace

void CNetClient::SendCourseFromHere(int unit, int destinationX, int destinationY, int speedFactor) {
    if (const CUnit* own = LocalUnit(unit)) {
        SendCourse(unit, own->x, own->y, own->heading, destinationX, destinationY, speedFactor);
    }
}

// Returns true only when the unit needs no further order. Otherwise it sends at most one course,
// to close in or to turn, and returns false, so success shows only in a later call once the unit's
// state has changed.
bool CNetClient::ApproachPoint(int unit, int tx, int ty, int range, int tolerance, int moveAllowed) {
    const CUnit* own = LocalUnit(unit);
    if (own == nullptr) {
        return false;
    }
    const int dx = tx - own->x;
    const int dy = ty - own->y;
    // Squared distances in 64 bits spare the root for units in range and keep the products from
    // overflowing an int.
    const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
    // Only the low byte of moveAllowed counts. When it is zero, a unit out of range goes on to the
    // heading test, so true then means facing the target, not being in range.
    if (d2 > static_cast<int64_t>(range) * range && (moveAllowed & 0xFF) != 0) {
        const float dist = CMath::Sqrt(static_cast<float>(d2));
        // The distance exceeds the range here, so dist is above zero for the division in
        // StopShort.
        const int stopX = std::clamp(StopShort(tx, dx, dist, range), 0, kApproachMaxX);
        const int stopY = std::clamp(StopShort(ty, dy, dist, range), 0, kApproachMaxY);
        SendCourse(unit, own->x, own->y, own->heading, stopX, stopY, battle::kOrdinaryMove);
        return false;
    }
    // Headings near 65535 and bearings near 0 face the same way, so compare them the short way round.
    if (AngleApart(CMath::Atan2(dx, dy), own->heading) <= tolerance) {
        return true;
    }
    SendCourse(unit, own->x, own->y, own->heading, tx, ty, battle::kTurnOnly);
    return false;
}

bool CNetClient::ApproachUnit(int unit, int owner, int targetUnit, int range, int tolerance,
                              int moveAllowed) {
    const CUnit* target = Battle().UnitAt(owner, targetUnit);
    // A missing target gives false and sends no course.
    return target != nullptr && ApproachPoint(unit, target->x, target->y, range, tolerance, moveAllowed);
}

void CNetClient::SendSnapshot(int addressee) {
    const BattleState& battle = Battle();
    protocol::UnitSnapshot snapshot;
    snapshot.participant = static_cast<uint8_t>(addressee);
    // Without an active local player the snapshot still goes out, with no records, so the
    // addressee gets a message either way.
    if (battle.me != nullptr && battle.me->active) {
        for (int slot = 0; slot < battle::kUnitsPerParticipant; ++slot) {
            const CUnit& unit = *battle.me->units[slot];
            if (!unit.exists) {
                continue;
            }
            // Slots that do not exist are left out, so each record carries its own slot number.
            snapshot.records.push_back({static_cast<uint8_t>(slot), static_cast<uint16_t>(unit.count),
                                        static_cast<uint16_t>(unit.x), static_cast<uint16_t>(unit.y),
                                        static_cast<uint16_t>(unit.heading),
                                        static_cast<uint16_t>(unit.destX), static_cast<uint16_t>(unit.destY),
                                        static_cast<int8_t>(unit.speedFactor)});
        }
    }
    SendBytes(protocol::Encode(snapshot));
}

void CNetClient::SendSplit(int count) {
    const BattleState& battle = Battle();
    const int source = battle.orders.selectedFleet;
    const CUnit* fleet = LocalUnit(source);
    // Only fleet slots can be split. A fleet that was found also proves that battle.me is set,
    // which the loop below relies on.
    if (fleet == nullptr || source >= battle::kFleets) {
        return;
    }
    for (int slot = 0; slot < battle::kFleets; ++slot) {
        // Takes the lowest free fleet slot; when all are occupied, nothing is sent.
        if (!battle.me->units[slot]->exists) {
            SendCreateUnit(source, slot, count);
            // Follows the creation because it names the new slot. Start and destination are both
            // the source's position, so the new fleet begins there with the same heading and
            // nowhere to go.
            SendCourse(slot, fleet->x, fleet->y, fleet->heading, fleet->x, fleet->y, battle::kOrdinaryMove);
            return;
        }
    }
}

}  // namespace skarn::client
