#pragma once

#include "client/battle/frame_timer.h"
#include "client/battle/weapon.h"

namespace skarn::client {

// Beam and railgun: approach an enemy unit, then fire every 30 frames while it stays alive, visible
// and in position and while EN or ammunition lasts.
class CWpnShot : public CWeapon {
public:
    bool AimAtUnit(int ownerSlot, int participant, int slot) override;
    bool Act(bool arrived) override;

    FrameTimer refire;

protected:
    CWpnShot(bool ammunitionBased, int value, int* en, int effectKind, int attackKind, int range,
             int tolerance);

private:
    bool CanFire() const;
    int effectKind_;
    int attackKind_;
    int range_;
    int tolerance_;
};

class CWpnLaser final : public CWpnShot {
public:
    CWpnLaser(int enCost, int* en);
};

class CWpnRailgun final : public CWpnShot {
public:
    explicit CWpnRailgun(int* en);
};

// Launches a homing missile at once, whatever the distance; the order itself is never kept.
class CWpnMissile final : public CWeapon {
public:
    explicit CWpnMissile(int* en);
    bool AimAtUnit(int ownerSlot, int participant, int slot) override;
    bool Act(bool arrived) override;
};

// Drops a bomb on a point once the fleet is within range and facing it.
class CWpnBomb final : public CWeapon {
public:
    explicit CWpnBomb(int* en);
    bool AimAtPoint(int ownerSlot, int x, int y) override;
    bool Act(bool arrived) override;
};

// Goes to a point and removes enemy searchers, missiles and bombs around the fleet.
class CWpnECM final : public CWeapon {
public:
    CWpnECM(int enCost, int* en);
    bool AimAtPoint(int ownerSlot, int x, int y) override;
    bool Act(bool arrived) override;
};

// Approaches a fleet of the own team and asks the server to supply it.
class CWpnSupply final : public CWeapon {
public:
    explicit CWpnSupply(int* en);
    bool AimAtUnit(int ownerSlot, int participant, int slot) override;
    bool Act(bool arrived) override;
};

}  // namespace skarn::client
