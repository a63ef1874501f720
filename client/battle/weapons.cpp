/*
 * Carries out the orders given to each kind of weapon. An aiming call stores the fleet's slot and
 * the target, clears done and tries Act at once; if the fleet still has to move, Act is meant to
 * be called again each frame until the approach rule reports it in position. Act then sends the
 * messages, lowers the local ammunition or EN and sets done. The missile differs: it launches
 * entirely within its aiming call and leaves nothing for Act. Missiles and bombs share one launch
 * slot per fleet.
 */
#include "client/battle/weapons.h"

#include "client/battle/battle_state.h"
#include "client/battle/order_messages.h"
#include "client/battle/player.h"
#include "client/battle/unit.h"
#include "client/shell/net_client.h"
#include "common/protocol/opcodes.h"

namespace skarn::client {

namespace {

namespace effect = skarn::protocol::effect;
namespace weapon = skarn::protocol::weapon;

constexpr int kRefireFrames = 30;
constexpr int kBeamTolerance = 4096;
constexpr int kRailgunTolerance = 1024;
constexpr int kBombRange = 480;
constexpr int kBombTolerance = 8192;
constexpr int kEcmRange = 10;
constexpr int kEcmTolerance = 32768;
constexpr int kSupplyRange = 32;
constexpr int kSupplyTolerance = 16384;
constexpr int kBombCreateValue = 1;
constexpr int kMissileCreateValue = 0;

// The unit in (participant, slot) when its participant takes part and the unit is alive.
CUnit* LivingUnit(int participant, int slot) {
    const CPlayer* owner = Battle().Participant(participant);
    CUnit* unit = Battle().UnitAt(participant, slot);
    return owner != nullptr && owner->active && unit != nullptr && unit->exists && unit->alive ? unit
                                                                                               : nullptr;
}

// The fleet that carries the weapon: always one of the local player's fleets, set with each order.
const CUnit& OwnUnit(int slot) {
    return *Battle().UnitAt(Battle().localIndex, slot);
}

// A fleet's missile or bomb sits at the fleet's slot plus kFirstMissile, so a second launch has to
// wait until the first unit no longer exists. A null unit also counts as in use, which makes the
// callers refuse the order.
bool MissileSlotInUse(int ownerSlot) {
    const CUnit* missile = Battle().UnitAt(Battle().localIndex, ownerSlot + battle::kFirstMissile);
    return missile == nullptr || missile->exists;
}

}  // namespace

CWpnShot::CWpnShot(bool isAmmunitionBased, int initialValue, int* fleetEn, int effectKind, int attackKind,
                   int range, int tolerance)
    : CWeapon(isAmmunitionBased, initialValue, fleetEn),
      refire(kRefireFrames, true),
      effectKind_(effectKind),
      attackKind_(attackKind),
      range_(range),
      tolerance_(tolerance) {
    refire.running = true;
}

bool CWpnShot::AimAtUnit(int owner, int participant, int slot) {
    if (Battle().InLocalTeam(participant)) {
        return false;
    }
    // Without this check, repeating the order would clear done and shoot at once, cutting short
    // the wait between shots.
    if (targetA == participant && targetB == slot && done) {
        return false;
    }
    ownerSlot = owner;
    targetA = participant;
    targetB = slot;
    done = false;
    // The result is ignored because the order is accepted either way; a target already in range
    // and faced is fired at immediately.
    Act(true);
    return true;
}

bool CWpnShot::Act(bool arrived) {
    if (!HasTarget()) {
        return true;
    }
    // The timer ticks only after a shot. Until it is due nothing below runs, so a target lost
    // during the wait is noticed at the end of it.
    if (done && !refire.Tick()) {
        return true;
    }
    const CUnit* target = LivingUnit(targetA, targetB);
    // Losing sight of the target ends the order just as its death does, and it does not resume
    // when the target reappears. This comes before the arrival check, so it also applies while the
    // fleet is on its way.
    if (target == nullptr || !target->visible) {
        ClearTarget();
        return true;
    }
    if (!arrived) {
        return true;
    }
    if (!battle::ApproachUnit(Battle(), ownerSlot, targetA, targetB, range_, tolerance_, arrived)) {
        // With done cleared, the first shot from the new position does not wait for the timer; the
        // zeroed count makes the wait after that shot start afresh.
        done = false;
        refire.count = 0;
        return false;
    }
    // The target is kept, so firing can resume in a later call once there is enough EN or
    // ammunition.
    if (!CanFire()) {
        return true;
    }
    battle::SendEffect(Battle(), effectKind_, Battle().localIndex, ownerSlot, targetA, targetB);
    battle::SendAttack(Battle(), attackKind_, ownerSlot, targetA, targetB);
    if (ammunitionBased) {
        Consume(1);
    } else {
        *en -= value;
    }
    done = true;
    return true;
}

// A shot needs EN strictly above its cost.
bool CWpnShot::CanFire() const {
    // At a cost of 30, 31 EN allows a shot and leaves 1, while 30 EN does not.
    return ammunitionBased ? value > 0 : *en - value > 0;
}

CWpnLaser::CWpnLaser(int enCost, int* fleetEn)
    : CWpnShot(false, enCost, fleetEn, effect::kBeam, weapon::kBeam, weapon::kBeamRange, kBeamTolerance) {}

// Starts empty, like the missile, bomb and supply weapons below; the count has to be loaded from
// outside.
CWpnRailgun::CWpnRailgun(int* fleetEn)
    : CWpnShot(true, 0, fleetEn, effect::kRailgun, weapon::kRailgun, weapon::kRailgunRange,
               kRailgunTolerance) {}

CWpnMissile::CWpnMissile(int* fleetEn) : CWeapon(true, 0, fleetEn) {}

bool CWpnMissile::AimAtUnit(int owner, int participant, int slot) {
    if (LivingUnit(participant, slot) == nullptr) {
        return false;
    }
    if (value <= 0) {
        done = true;
        return false;
    }
    if (Battle().InLocalTeam(participant) || MissileSlotInUse(owner)) {
        return false;
    }
    const CUnit& fleet = OwnUnit(owner);
    const int missileSlot = owner + battle::kFirstMissile;
    // The unit is requested before its course because the course addresses it by slot. For a
    // homing course the destination fields carry the target's participant and slot instead of a
    // point.
    battle::SendCreateUnit(Battle(), owner, missileSlot, kMissileCreateValue);
    battle::SendCourse(Battle(), {.unit = missileSlot,
                                  .x = fleet.x,
                                  .y = fleet.y,
                                  .heading = fleet.heading,
                                  .destinationX = participant,
                                  .destinationY = slot,
                                  .speedFactor = battle::kHomingCourse});
    Consume(1);
    return false;
}

bool CWpnMissile::Act(bool) {
    return true;
}

CWpnBomb::CWpnBomb(int* fleetEn) : CWeapon(true, 0, fleetEn) {}

bool CWpnBomb::AimAtPoint(int owner, int x, int y) {
    if (MissileSlotInUse(owner)) {
        return false;
    }
    ownerSlot = owner;
    targetA = x;
    targetB = y;
    done = false;
    // Act returns false while the fleet still has to move, and only then is the order accepted for
    // further driving. A bomb dropped at once needs none, so the call returns false although it
    // succeeded.
    return !Act(true);
}

bool CWpnBomb::Act(bool arrived) {
    if (done || !arrived) {
        return true;
    }
    if (!battle::ApproachPoint(Battle(), ownerSlot, targetA, targetB, kBombRange, kBombTolerance, arrived)) {
        return false;
    }
    if (value <= 0) {
        done = true;
        return true;
    }
    const CUnit& fleet = OwnUnit(ownerSlot);
    const int bombSlot = ownerSlot + battle::kFirstMissile;
    battle::SendCreateUnit(Battle(), ownerSlot, bombSlot, kBombCreateValue);
    // Any speed factor other than the homing one makes the unit a bomb, so here the destination is
    // a real point.
    battle::SendCourse(Battle(), {.unit = bombSlot,
                                  .x = fleet.x,
                                  .y = fleet.y,
                                  .heading = 0,
                                  .destinationX = targetA,
                                  .destinationY = targetB,
                                  .speedFactor = battle::kTurnOnly});
    done = true;
    Consume(1);
    return true;
}

CWpnECM::CWpnECM(int enCost, int* fleetEn) : CWeapon(false, enCost, fleetEn) {}

bool CWpnECM::AimAtPoint(int owner, int x, int y) {
    ownerSlot = owner;
    targetA = x;
    targetB = y;
    done = false;
    return !Act(true);
}

bool CWpnECM::Act(bool arrived) {
    if (done || !arrived) {
        return true;
    }
    if (!battle::ApproachPoint(Battle(), ownerSlot, targetA, targetB, kEcmRange, kEcmTolerance, arrived)) {
        return false;
    }
    // As with the beam, EN must be strictly above the cost; otherwise the order ends without an
    // effect or a charge.
    if (*en - value <= 0) {
        done = true;
        return true;
    }
    const BattleState& battle = Battle();
    const CUnit& fleet = OwnUnit(ownerSlot);
    battle::SendEffect(Battle(), effect::kEcm, battle.localIndex, ownerSlot, battle::kNoOtherEnd, 0);
    for (int i = 0; i < battle::kParticipants; ++i) {
        const CPlayer* enemy = battle.Participant(i);
        if (enemy == nullptr || !enemy->active || battle.InLocalTeam(i)) {
            continue;
        }
        // Starting at the first searcher slot spares the units in the slots before it. Each slot
        // of an active participant must hold a unit object, since its position is read before
        // exists is tested.
        for (int j = battle::kFirstSearcher; j < battle::kUnitsPerParticipant; ++j) {
            const CUnit* unit = enemy->units[j].get();
            // The squares need 64 bits: a distance of 50000 squared is 2500000000, more than a
            // 32-bit int can hold.
            const int64_t dx = unit->x - fleet.x;
            const int64_t dy = unit->y - fleet.y;
            if (unit->exists && dx * dx + dy * dy <= battle::kEcmRadiusSquared) {
                battle::SendAttack(Battle(), battle::kAttackEcm, ownerSlot, i, j);
            }
        }
    }
    // The cost is paid once per use, however many units were in the radius, even none.
    done = true;
    *en -= value;
    return true;
}

CWpnSupply::CWpnSupply(int* fleetEn) : CWeapon(true, 0, fleetEn) {}

bool CWpnSupply::AimAtUnit(int owner, int participant, int slot) {
    if (!Battle().InLocalTeam(participant) || slot < 0 || slot >= battle::kFleets) {
        return false;
    }
    ownerSlot = owner;
    targetA = participant;
    targetB = slot;
    done = false;
    return !Act(true);
}

bool CWpnSupply::Act(bool arrived) {
    if (done || !arrived || !HasTarget()) {
        return true;
    }
    if (LivingUnit(targetA, targetB) == nullptr) {
        ClearTarget();
        return true;
    }
    if (!battle::ApproachUnit(Battle(), ownerSlot, targetA, targetB, kSupplyRange, kSupplyTolerance,
                              arrived)) {
        return false;
    }
    // With nothing left to give, the order still ends below, but no message is sent. The effect
    // names the supplied fleet, where the other weapons name their own.
    if (value > 0) {
        battle::SendEffect(Battle(), effect::kSupply, targetA, targetB, battle::kNoOtherEnd, 0);
        battle::SendSupply(Battle(), ownerSlot, targetA, targetB);
        Consume(1);
    }
    done = true;
    return true;
}

}  // namespace skarn::client
