#pragma once

#include <array>
#include <memory>

#include "client/battle/frame_timer.h"
#include "client/battle/unit.h"
#include "client/battle/weapon.h"

namespace skarn::client {

// A sub-fleet: turns to face its destination, then moves; shows shots, supplies and ECM pulses.
class CUnitFleet : public CUnit {
public:
    void Update(int slot) override;
    void Draw(int participant, int slot) override;
    void Spawn(bool visible, int count) override;
    // A negative speed factor slides along the leg at factor 1 keeping the heading; otherwise the
    // fleet turns first and forgets its shot target.
    void SetCourse(int x, int y, int heading, int destX, int destY, int speedFactor) override;
    void TriggerEffect(int kind, CUnit* target) override;

    CEfcLaser beam;
    CEfcSupply supply;
    CEfcECM ecm;
    CUnit* shotTarget = nullptr;

protected:
    // The part of the update that every fleet does after moving.
    void UpdateViewAndEffects();
};

// A fleet of the local player: carries the two weapons and EN, carries out weapon orders and moves
// its escorts with it.
class CUnitFleetMe final : public CUnitFleet {
public:
    CUnitFleetMe();

    // Also clears EN and the weapons' ammunition and targets.
    void Reset(bool visible, int spd) override;
    void Update(int slot) override;
    // Also sends each escort a course that keeps its offset from the fleet.
    void StartLeg(int speed) override;

    void OrderWeaponAtUnit(int w, int ownerSlot, int participant, int slot);
    void OrderWeaponAtPoint(int w, int ownerSlot, int x, int y);
    void CancelWeapons();
    // A full load at spawn, or a supply (which never refills a supply device).
    void Load(bool full, int en, int ammo1, int ammo2);
    // Weapon 0 or 1; null for a weapon type without a weapon.
    CWeapon* Weapon(int w) const;

    int en = 0;
    std::array<std::unique_ptr<CWeapon>, 2> weapons;
    int selectedWeapon = -1;
    FrameTimer enTimer;
};

}  // namespace skarn::client
