/*
 * Models a unit as a ship count plus a course that is stored once and evaluated on demand:
 * SetCourse records a start time, a turn and a straight leg, and the Current methods derive
 * heading or position from the elapsed ticks. No timer advances a unit; the first reading after a
 * phase ends folds its result into the stored fields. Locked methods call one another, so the
 * owning thread must be able to take the lock again.
 */
#include "server/battle/unit.h"

#include <cstdlib>
#include <mutex>

#include "common/debug/assert.h"
#include "common/math/cmath.h"

namespace skarn::server {

namespace {

using Lock = std::lock_guard<CCriticalSection>;

// A hit along the target's own heading doubles the damage, head-on leaves it, from the side x1.5.
int ScaleByDirection(int damage, int attackerHeading, int targetHeading) {
    int diff = std::abs(attackerHeading - targetHeading);
    // Folds the difference to the shorter way round, so the factor runs from 2 at equal headings
    // down to 1 at opposite ones.
    if (diff >= CMath::kHalfTurn) {
        diff = CMath::kFullTurn - diff;
    }
    return damage * (CMath::kFullTurn - diff) / CMath::kHalfTurn;
}

// DEF 25 halves the damage.
constexpr int kDefenceHalf = 25;

// Rates of the course model, from the owner's SPD.
int TurnRate(int spd) {
    return 2 * spd + 60;
}
int ForwardSpeed(int speedFactor, int spd) {
    return speedFactor * (spd + 30);
}
int BackwardSpeed(int speedFactor, int spd) {
    // Dividing by -6 cancels the negative factor: -3 at SPD 50 gives -180 / -6 = 30, a positive
    // speed.
    return speedFactor * (spd + 10) / -6;
}

}  // namespace

CUnit::CUnit(const IMillisecondClock& clock) : clock_(clock) {}

int CUnit::TakeHit(int damage, int attackerHeading) {
    Lock lock(*this);
    if (attackerHeading >= 0) {
        damage = ScaleByDirection(damage, attackerHeading, CurrentHeading());
    }
    // Multiplies first to keep integer precision: 100 damage against DEF 75 is 2500 / 100 = 25.
    damage = damage * kDefenceHalf / (def_ + kDefenceHalf);
    return ApplyDamage(damage);
}

int CUnit::ApplyDamage(int amount) {
    Lock lock(*this);
    // An absent unit stays absent, even when a negative amount would add ships.
    if (!exists_) {
        return 0;
    }
    count_ -= amount;
    if (count_ <= 0) {
        Clear();
    }
    return count_;
}

void CUnit::SetCourse(int x, int y, int heading, int destX, int destY, int speedFactor) {
    Lock lock(*this);
    start_ = clock_.Now();
    x_ = x;
    y_ = y;
    speedFactor_ = speedFactor;
    // Both are zeroed up front because a backward course sets no turn and a leg shorter than one
    // unit sets no ticks; the old course would otherwise run on.
    turnTicks_ = 0;
    moveTicks_ = 0;
    if (destX == x && destY == y) {
        heading_ = heading;
        return;
    }
    if (speedFactor < 0) {
        StartLeg(destX, destY, BackwardSpeed(speedFactor, spd_));
        return;
    }
    StartTurn(destX, destY, TurnRate(spd_));
    StartLeg(destX, destY, ForwardSpeed(speedFactor, spd_));
}

void CUnit::StartTurn(int destX, int destY, int rate) {
    SKARN_ASSERT(rate > 0, "a turn rate from a byte-sized speed is positive");
    const int bearing = CMath::Atan2(destX - x_, destY - y_);
    int diff = CMath::NormalizeAngle(bearing - heading_);
    if (diff >= CMath::kHalfTurn) {
        diff -= CMath::kFullTurn;
    }
    // Rate 160 and a difference of 1000 give 3 steps of 333. A difference under twice the rate
    // gives 0 steps, which skips the division and starts no turn.
    const int steps = std::abs(diff) / (2 * rate);
    turnTicks_ = steps;
    if (steps > 0) {
        turnStep_ = diff / steps;
    }
}

void CUnit::StartLeg(int destX, int destY, int speed) {
    if (speed == 0) {
        vx_ = 0.0f;
        vy_ = 0.0f;
        moveTicks_ = 0;
        return;
    }
    const int64_t dx = destX - x_;
    const int64_t dy = destY - y_;
    // Wide, since a course may name any 16-bit point; on the field the sum fits an int anyway.
    const float distance = CMath::Sqrt(static_cast<float>(dx * dx + dy * dy));
    if (static_cast<int>(distance) == 0) {
        return;
    }
    // Speed 650 over 1000 units takes 1000 * 150 / 375 = 400 ticks, or 2.5 units per tick.
    const float ticks = distance * 150.0f / static_cast<float>(speed / 2 + 50);
    vx_ = static_cast<float>(dx) / ticks;
    vy_ = static_cast<float>(dy) / ticks;
    moveTicks_ = static_cast<int>(ticks);
}

// Leaves position and course alone; a unit set after Clear stays at kAbsentPosition until
// SetCourse places it.
void CUnit::Set(int count, int atk, int def, int spd) {
    Lock lock(*this);
    count_ = count;
    atk_ = atk;
    def_ = def;
    spd_ = spd;
    exists_ = true;
}

void CUnit::Clear() {
    Lock lock(*this);
    exists_ = false;
    count_ = 0;
    x_ = kAbsentPosition;
    y_ = kAbsentPosition;
    heading_ = 0;
    speedFactor_ = 0;
    turnTicks_ = 0;
    moveTicks_ = 0;
}

int CUnit::ElapsedTicks() const {
    return static_cast<int>((clock_.Now() - start_) / kTickMilliseconds);
}

int CUnit::CurrentHeading() {
    Lock lock(*this);
    if (turnTicks_ == 0) {
        return heading_;
    }
    const int elapsed = ElapsedTicks();
    if (elapsed < turnTicks_) {
        return CMath::NormalizeAngle(heading_ + turnStep_ * elapsed);
    }
    heading_ = CMath::NormalizeAngle(heading_ + turnStep_ * turnTicks_);
    // Moves the start to the turn's end, since the position methods subtract turnTicks_, which
    // becomes 0 here. With a 10-tick turn, tick 15 is leg tick 5 both before and after this.
    start_ += kTickMilliseconds * static_cast<uint32_t>(turnTicks_);
    turnTicks_ = 0;
    return heading_;
}

int CUnit::CurrentX() {
    Lock lock(*this);
    if (moveTicks_ == 0) {
        return x_;
    }
    const int legTicks = ElapsedTicks() - turnTicks_;
    if (legTicks < 0) {
        return x_;
    }
    if (legTicks < moveTicks_) {
        return static_cast<int>(vx_ * static_cast<float>(legTicks) + static_cast<float>(x_));
    }
    // Stores both axes together, because moveTicks_ becomes 0 and CurrentY would then return the
    // old y_.
    FinishLeg();
    return x_;
}

int CUnit::CurrentY() {
    Lock lock(*this);
    if (moveTicks_ == 0) {
        return y_;
    }
    const int legTicks = ElapsedTicks() - turnTicks_;
    if (legTicks < 0) {
        return y_;
    }
    if (legTicks < moveTicks_) {
        return static_cast<int>(vy_ * static_cast<float>(legTicks) + static_cast<float>(y_));
    }
    FinishLeg();
    return y_;
}

void CUnit::FinishLeg() {
    x_ = static_cast<int>(static_cast<float>(x_) + vx_ * static_cast<float>(moveTicks_));
    y_ = static_cast<int>(static_cast<float>(y_) + vy_ * static_cast<float>(moveTicks_));
    moveTicks_ = 0;
}

bool CUnit::Exists() {
    Lock lock(*this);
    return exists_;
}

int CUnit::Count() {
    Lock lock(*this);
    return count_;
}

int CUnit::Atk() {
    Lock lock(*this);
    return atk_;
}

int CUnit::StoredHeading() {
    Lock lock(*this);
    return heading_;
}

int CUnitBase::TakeHit(int damage, int /*attackerHeading*/) {
    return ApplyDamage(damage);
}

int CUnitSearch::TakeHit(int damage, int /*attackerHeading*/) {
    return ApplyDamage(damage);
}

void CUnitSearch::SetCourse(int, int, int, int, int, int) {}

int CUnitMissile::TakeHit(int damage, int /*attackerHeading*/) {
    return ApplyDamage(damage * kHitMultiplier);
}

void CUnitMissile::SetCourse(int, int, int, int, int, int) {}

}  // namespace skarn::server
