#pragma once

#include <cstdint>
#include <vector>

#include "client/battle/effect.h"

namespace skarn::client {

using engine::Rect;

// The record of every unit: fleets, searchers, missiles and bombs, bases. Movement is timed in
// milliseconds of the battle's frame time: a course turns the unit (StartTurn), then runs one
// straight leg (StartLeg); StepTurn and StepMove advance them every frame.
class CUnit {
public:
    struct Escort {
        int slot;
        CUnit* unit;
    };

    CUnit() = default;
    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;
    virtual ~CUnit() = default;

    virtual void Reset(bool visible, int spd);
    virtual void Update(int slot) = 0;
    virtual void Draw(int participant, int slot) = 0;
    virtual void Spawn(bool visible, int count);
    virtual void Despawn();
    virtual void Destroy();
    virtual int SetCount(int count);
    virtual void SetCourse(int x, int y, int heading, int destX, int destY, int speedFactor);
    virtual void TriggerEffect(int kind, CUnit* target);
    virtual void StartLeg(int speed);
    virtual void StartTurn(int rate);

    // True when the unit stands at its destination (one call after it got there).
    bool StepMove();
    // True when the unit faces its target heading.
    bool StepTurn();
    void UpdateScreenPos();
    bool IsUnderCursor(int radius) const;
    // Marks other as spotted when it lies within sight of this unit.
    void Spot(CUnit& other) const;
    void CommitSighting();
    void DrawSightCircle() const;

    bool exists = false;
    bool alive = false;
    int x = 0;
    int y = 0;
    int heading = 0;
    int count = 0;
    int legX = 0;
    int legY = 0;
    int screenX = 0;
    int screenY = 0;
    int t0 = 0;
    int t1 = 0;
    int destX = 0;
    int destY = 0;
    int targetHeading = 0;
    int speedFactor = 0;
    int spd = 0;
    bool visible = false;
    bool spotted = false;
    CEfcBomb explosion;
    std::vector<Escort> escorts;

protected:
    // While exploding: advances the explosion and frees the slot when it ends.
    void FollowExplosion();
    // Whether the view position lies within reach of the view's centre on both axes.
    bool OnScreen(int reach) const;
    // The fleet speed value (SPD + 50) times a factor.
    int FleetSpeed(int factor) const;
    // Draws the explosion instead of the unit once it is destroyed; true when it did.
    bool DrawExplosionIfDestroyed();
    // A sprite of the unit sheet of width x height image pixels (scaled by the zoom) centred on the
    // unit; the rotated form turns it by the heading about the image point (pivotX, pivotY).
    void DrawSprite(const Rect& source, int width, int height) const;
    void DrawRotatedSprite(const Rect& source, int width, int height, int pivotX, int pivotY) const;
};

// Angle difference reduced to -32768..32767.
int SignedAngleDifference(int to, int from);

}  // namespace skarn::client
