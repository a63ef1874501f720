#pragma once

#include "client/battle/unit.h"

namespace skarn::client {

// A homing missile (course factor 1: the destination names the target participant and slot) or a
// bomb (any other factor: a straight leg to the destination). Every client flies every copy.
class CUnitMissile : public CUnit {
public:
    void Update(int slot) override;
    void Draw(int participant, int slot) override;
    void Spawn(bool visible, int count) override;
    void SetCourse(int x, int y, int heading, int destX, int destY, int speedFactor) override;
    void TriggerEffect(int kind, CUnit* target) override;

    int targetParticipant = -1;
    int targetSlot = -1;
    bool straight = false;
    int life = 0;
    float fx = 0;
    float fy = 0;
    int turnRate = 0;
    CEfcBomb3 blast;

protected:
    // The homing target while the target participant index is in range; null otherwise.
    CUnit* HomingTarget() const;
    // One frame of steering toward the target and flying 2 field units.
    void HomingStep(const CUnit& target);
    void UpdateViewAndEffects();
};

// A missile or bomb of the local player: while armed it reports its hit, its blast or its
// self-destruction; afterwards it stays where it is until the server removes it.
class CUnitMissileMe final : public CUnitMissile {
public:
    void Update(int slot) override;
    void Spawn(bool visible, int count) override;

    bool armed = false;

private:
    void OwnMissileStep(int slot);
    void OwnBombStep(int slot);
    void SelfDestruct(int slot) const;
};

}  // namespace skarn::client
