/*
 * Tests numbers sent by a client against the game's limits and answers yes or no. The build test
 * is pure arithmetic, the creation test looks up the source in the sender's unit set, and the
 * reach test asks both units for their modelled positions at the time of the call. Cases the reach
 * rule does not cover pass as plausible.
 */
#include "server/battle/plausibility.h"

#include <cmath>
#include <cstdint>

#include "common/protocol/index_checks.h"

namespace skarn::server {
namespace {

constexpr int kBuildPoints = 100;
constexpr int kPlainSearcherValue = 1;
constexpr int kEscortSearcherValueBase = 2;
constexpr int kMissileValue = 0;
constexpr int kBombValue = 1;

// The fastest fleet: SPD 100 at the top speed factor 5 moves (5 * (100 + 30) / 2 + 50) / 150 field
// units per 16 ms tick of the course model.
constexpr double kFastestPerSecond = (5.0 * (100 + 30) / 2 + 50) / 150 * (1000.0 / CUnit::kTickMilliseconds);
// 156.25 units per second, doubled to 312.5, cut to 312 and raised by one, gives 313, so rounding
// never tightens the check.
constexpr int kLatencyAllowance = static_cast<int>(2 * kFastestPerSecond) + 1;

bool IsFleet(int unit) {
    return unit >= protocol::kFirstFleet && unit < protocol::kFleets;
}

}  // namespace

bool PlausibleBuild(int atk, int def, int spd) {
    // Bounding each value before the sum is taken keeps huge inputs from overflowing the addition.
    const bool each =
        atk >= 0 && def >= 0 && spd >= 0 && atk <= kBuildPoints && def <= kBuildPoints && spd <= kBuildPoints;
    return each && atk + def + spd <= kBuildPoints;
}

bool PlausibleCreation(CUnitSet& senderUnits, const protocol::CreateUnit& create) {
    const int source = create.sourceUnit;
    CUnit* sourceUnit = senderUnits.Find(source);
    if (!IsFleet(source) || sourceUnit == nullptr || !sourceUnit->Exists()) {
        return false;
    }
    const int unit = create.newUnit;
    const int value = create.count;
    if (unit < protocol::kFirstSearcher) {
        return true;
    }
    if (unit < protocol::kFirstMissile) {
        // Source fleet 3 may therefore send 1 or 5.
        return value == kPlainSearcherValue || value == kEscortSearcherValueBase + source;
    }
    return unit == protocol::kFirstMissile + source && (value == kMissileValue || value == kBombValue);
}

bool PlausibleReach(int weaponType, int attackingUnit, CUnit& attacker, int targetOwner, int targetUnit,
                    CUnit& target) {
    const int reach = protocol::weapon::FleetReach(weaponType);
    if (reach == 0 || !IsFleet(attackingUnit) || targetOwner == protocol::kBasesOwner ||
        !IsFleet(targetUnit) || !target.Exists()) {
        return true;
    }
    const int64_t dx = attacker.CurrentX() - target.CurrentX();
    const int64_t dy = attacker.CurrentY() - target.CurrentY();
    const int64_t allowed = reach + kLatencyAllowance;
    // Comparing squares needs no square root, and 64 bits leave room for the products.
    return dx * dx + dy * dy <= allowed * allowed;
}

}  // namespace skarn::server
