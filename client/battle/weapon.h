#pragma once

#include <memory>
#include <string>

namespace skarn::client {

// One of the two weapons of each of the local player's fleets. A weapon spends EN (value is the cost
// per use) or ammunition (value is the count; 255 means unlimited), moves its fleet into position
// through the approach rule and sends requests; it never changes a count itself.
class CWeapon {
public:
    CWeapon(bool ammunitionBased, int value, int* en);
    CWeapon(const CWeapon&) = delete;
    CWeapon& operator=(const CWeapon&) = delete;
    virtual ~CWeapon() = default;

    // Takes an order; true when the weapon accepted it and is to be driven by Act every frame.
    virtual bool AimAtUnit(int ownerSlot, int participant, int slot);
    virtual bool AimAtPoint(int ownerSlot, int x, int y);
    // One frame of the order; arrived tells whether the fleet stands at its destination. The return
    // value is false while the fleet still has to move.
    virtual bool Act(bool arrived) = 0;

    void EmptyAmmo();
    void ClearTarget();
    void AddAmmo(int max, int n);
    int Ammo() const;
    // -1 for unlimited (shown as the infinity sign).
    int ShotsLeft() const;
    void Consume(int n);
    bool HasTarget() const { return targetA != -1 || targetB != -1; }

    bool ammunitionBased;
    int value;
    int* en;
    int ownerSlot = -1;
    int targetA = -1;  // participant, or point x
    int targetB = -1;  // slot, or point y
    bool done = false;
};

// The weapon class of a weapon type with its weapon-table entry; null for the types without a
// weapon (6 and 7).
std::unique_ptr<CWeapon> CreateWeapon(int type, int tableEntry, int* en);

// "%2d", or the infinity sign for -1.
std::string ShotsLeftText(int shotsLeft);

}  // namespace skarn::client
