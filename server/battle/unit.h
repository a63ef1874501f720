#pragma once

#include <cstdint>

#include "common/thread/critical_section.h"
#include "server/battle/battle_clock.h"

namespace skarn::server {

// The server's model of one unit: its count, the owner's values and its course as a function of time.
// Every field is read and written under the unit's own lock, so no thread sees a half-written course.
class CUnit : public CCriticalSection {
public:
    // Model time runs in ticks of this many milliseconds.
    static constexpr uint32_t kTickMilliseconds = 16;
    static constexpr int kAbsentPosition = -100;

    explicit CUnit(const IMillisecondClock& clock = SystemMillisecondClock());

    // A hit of `damage` from an attacker heading `attackerHeading` (negative: no direction); the new count.
    virtual int TakeHit(int damage, int attackerHeading);
    // Removes `amount` ships (a negative amount adds ships); the new count, 0 when the unit is gone.
    virtual int ApplyDamage(int amount);
    // A new course from (x, y) with `heading` toward (destX, destY); `speedFactor` < 0 moves backwards.
    virtual void SetCourse(int x, int y, int heading, int destX, int destY, int speedFactor);

    // Puts the unit on the field with these values.
    void Set(int count, int atk, int def, int spd);
    // Takes the unit off the field.
    void Clear();

    int CurrentHeading();
    int CurrentX();
    int CurrentY();

    bool Exists();
    int Count();
    int Atk();
    // The heading stored at the last course or finished turn (not advanced to now).
    int StoredHeading();

private:
    int ElapsedTicks() const;
    // Moves the end of the finished leg into x, y; the caller holds the lock.
    void FinishLeg();
    void StartTurn(int destX, int destY, int rate);
    void StartLeg(int destX, int destY, int speed);

    const IMillisecondClock& clock_;
    bool exists_ = false;
    int count_ = 0;
    int atk_ = 0;
    int def_ = 0;
    int spd_ = 0;
    uint32_t start_ = 0;
    int x_ = kAbsentPosition;
    int y_ = kAbsentPosition;
    int heading_ = 0;
    int speedFactor_ = 0;
    float vx_ = 0.0f;
    float vy_ = 0.0f;
    int turnStep_ = 0;
    int turnTicks_ = 0;
    int moveTicks_ = 0;
};

// A team's base: hits count in full, whatever their direction and the DEF.
class CUnitBase : public CUnit {
public:
    using CUnit::CUnit;
    int TakeHit(int damage, int attackerHeading) override;
};

// A searcher: hits count in full; its course is not modelled.
class CUnitSearch : public CUnit {
public:
    using CUnit::CUnit;
    int TakeHit(int damage, int attackerHeading) override;
    void SetCourse(int x, int y, int heading, int destX, int destY, int speedFactor) override;
};

// A missile or bomb: a hit destroys 40 times its damage; its course is not modelled.
class CUnitMissile : public CUnit {
public:
    static constexpr int kHitMultiplier = 40;
    using CUnit::CUnit;
    int TakeHit(int damage, int attackerHeading) override;
    void SetCourse(int x, int y, int heading, int destX, int destY, int speedFactor) override;
};

}  // namespace skarn::server
