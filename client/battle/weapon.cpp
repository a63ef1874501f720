/*
 * Holds what all weapons share: a single number, value, read either as an ammunition count or as
 * the EN cost of one use, and the arithmetic on it. The aiming calls refuse by default, so a
 * derived class overrides just the kind of order it can take. The en pointer refers to a figure
 * kept outside the weapon, which must outlive it.
 */
#include "client/battle/weapon.h"

#include <algorithm>
#include <cstdio>

#include "client/battle/battle_constants.h"
#include "client/battle/weapons.h"
#include "common/protocol/opcodes.h"
#include "common/text/text_table.h"

namespace skarn::client {

CWeapon::CWeapon(bool isAmmunitionBased, int initialValue, int* fleetEn)
    : ammunitionBased(isAmmunitionBased), value(initialValue), en(fleetEn) {}

bool CWeapon::AimAtUnit(int, int, int) {
    return false;
}

bool CWeapon::AimAtPoint(int, int, int) {
    return false;
}

void CWeapon::EmptyAmmo() {
    if (ammunitionBased) {
        value = 0;
    }
}

void CWeapon::ClearTarget() {
    targetA = -1;
    targetB = -1;
}

void CWeapon::AddAmmo(int max, int n) {
    if (ammunitionBased) {
        // Stops at max: 8 rounds plus 5 with a max of 10 gives 10.
        value = std::min(value + n, max);
    }
}

int CWeapon::Ammo() const {
    return ammunitionBased ? value : 0;
}

int CWeapon::ShotsLeft() const {
    if (ammunitionBased) {
        return value == battle::kUnlimitedAmmunition ? -1 : value;
    }
    // 100 EN at a cost of 30 gives 3; a zero cost counts as unlimited, which also avoids dividing
    // by zero.
    return value == 0 ? -1 : *en / value;
}

void CWeapon::Consume(int n) {
    // The unlimited marker must not be counted down, or it would turn into an ordinary count.
    if (value == battle::kUnlimitedAmmunition) {
        return;
    }
    value = std::max(value - n, 0);
}

std::unique_ptr<CWeapon> CreateWeapon(int type, int tableEntry, int* en) {
    namespace weapon = skarn::protocol::weapon;
    switch (type) {
        case weapon::kBeam:
            return std::make_unique<CWpnLaser>(tableEntry, en);
        case weapon::kRailgun:
            return std::make_unique<CWpnRailgun>(en);
        case weapon::kMissile:
            return std::make_unique<CWpnMissile>(en);
        case weapon::kBomb:
            return std::make_unique<CWpnBomb>(en);
        case weapon::kEcm:
            return std::make_unique<CWpnECM>(tableEntry, en);
        case weapon::kSupply:
            return std::make_unique<CWpnSupply>(en);
        default:
            return nullptr;
    }
}

std::string ShotsLeftText(int shotsLeft) {
    if (shotsLeft < 0) {
        return skarn::text::kInfinity.Cp932();
    }
    char text[16];
    std::snprintf(text, sizeof text, "%2d", shotsLeft);
    return text;
}

}  // namespace skarn::client
