/*
 * Holds the motion, life cycle, sighting and drawing shared by all units. SetCourse stores the
 * geometry, then StartTurn or StartLeg sets the time window t0 to t1, and the step methods turn
 * frame time into heading or position. Turn and leg share that one window, so a leg starts only
 * when the turn is over. UpdateScreenPos must run before drawing or cursor tests, which read the
 * screen position it leaves behind.
 */
#include "client/battle/unit.h"

#include <cstdlib>

#include "client/battle/battle_state.h"
#include "client/battle/unit_sheet.h"
#include "common/math/cmath.h"

namespace skarn::client {

namespace {

constexpr int kSightCircleReach = 385;

int Now() {
    return static_cast<int>(Battle().frameTime);
}

// Milliseconds from one clock reading to another, correct across the clock's wrap.
int64_t Elapsed(int from, int to) {
    // Unsigned subtraction wraps, so from 2147483640 to -2147483640 gives 16. Readings must lie
    // less than 2^31 ms apart.
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

bool Reached(int moment, int now) {
    return Elapsed(moment, now) >= 0;
}

// The 64-bit parameter widens the difference before multiplying: 60000 squared is 3.6 billion, too
// much for an int.
int64_t Square(int64_t value) {
    return value * value;
}

}  // namespace

int SignedAngleDifference(int to, int from) {
    // For to = 100 and from = 65500 the mask turns -65400 into 136, the short way round. Exactly
    // half a turn comes out negative.
    const int d = (to - from) & 0xFFFF;
    return d >= CMath::kHalfTurn ? d - CMath::kFullTurn : d;
}

// The destination equals the position, so StepMove sees a unit at rest. Heading, count and the
// time window keep their old values.
void CUnit::Reset(bool isVisible, int ownerSpd) {
    x = y = destX = destY = screenX = screenY = battle::kDefaultPosition;
    exists = alive = false;
    spd = ownerSpd;
    visible = isVisible;
    spotted = false;
    explosion.Rewind();
}

void CUnit::Spawn(bool isVisible, int newCount) {
    // Reset is virtual, so a derived class clears its own state here too. It must come first
    // because it also clears exists and alive.
    Reset(isVisible, spd);
    exists = alive = true;
    count = newCount;
    t0 = t1 = Now();
}

void CUnit::Despawn() {
    exists = false;
    visible = false;
    spotted = false;
}

// A visible unit keeps its slot, with alive false, until FollowExplosion sees the explosion end;
// an unseen one gives it up at once.
void CUnit::Destroy() {
    alive = false;
    if (visible) {
        explosion.Start();
    } else {
        Despawn();
    }
}

int CUnit::SetCount(int newCount) {
    count = newCount;
    if (newCount == 0) {
        Destroy();
    }
    return count;
}

// The leg origin is stored beside the position because StepMove interpolates from it. The time
// window is still the old one, so a StartLeg or StartTurn has to follow.
void CUnit::SetCourse(int newX, int newY, int newHeading, int newDestX, int newDestY, int newSpeedFactor) {
    legX = x = newX;
    legY = y = newY;
    heading = targetHeading = newHeading;
    destX = newDestX;
    destY = newDestY;
    speedFactor = newSpeedFactor;
}

void CUnit::TriggerEffect(int, CUnit*) {}

void CUnit::StartLeg(int speed) {
    // No speed means no leg: the unit stops where it stands.
    if (speed <= 0) {
        destX = x;
        destY = y;
        return;
    }
    const float dist = CMath::Sqrt(static_cast<float>(Square(destX - x) + Square(destY - y)));
    // Whole coordinates make any real distance at least 1, so this means the unit is already
    // there.
    if (static_cast<int>(dist) == 0) {
        return;
    }
    const int now = Now();
    t0 = now;
    t1 = now + static_cast<int>(dist * battle::kLegTimeFactor / speed);
}

// The rate must not be zero, since it divides the turning time. A unit already at its destination
// keeps its heading.
void CUnit::StartTurn(int rate) {
    targetHeading = (destX == x && destY == y) ? heading : CMath::Atan2(destX - x, destY - y);
    int d = (targetHeading - heading) & 0xFFFF;
    if (d == 0) {
        // 65536 and 0 face the same way; keep the heading so that no turn is pending.
        targetHeading = heading;
        StartLeg(FleetSpeed(speedFactor));
        return;
    }
    // Takes the shorter way: 49152 becomes -16384, and the time below is that of 16384 units.
    if (d >= CMath::kHalfTurn) {
        d -= CMath::kFullTurn;
    }
    const int now = Now();
    t0 = now;
    t1 = now + std::abs(d) * battle::kTurnTimeFactor / rate;
}

bool CUnit::StepMove() {
    if (x == destX && y == destY) {
        return true;
    }
    const int now = Now();
    const int64_t span = Elapsed(t0, t1);
    // The span test also keeps the division below from dividing by zero.
    if (Reached(t1, now) || span <= 0) {
        x = destX;
        y = destY;
        return false;
    }
    const int64_t elapsed = Elapsed(t0, now);
    // Working from the leg origin keeps rounding errors from adding up. From 100 to 300 with 250
    // of 1000 ms gone, x is 100 + 200 * 250 / 1000 = 150.
    x = legX + static_cast<int>((destX - legX) * elapsed / span);
    y = legY + static_cast<int>((destY - legY) * elapsed / span);
    return false;
}

bool CUnit::StepTurn() {
    if (heading == targetHeading) {
        return true;
    }
    const int now = Now();
    const int64_t span = Elapsed(t0, t1);
    if (Reached(t1, now) || span <= 0) {
        heading = targetHeading;
        // Factor 0 means turning on the spot, so the destination that gave the direction is
        // dropped.
        if (speedFactor != 0) {
            StartLeg(FleetSpeed(speedFactor));
        } else {
            destX = x;
            destY = y;
        }
        t0 = now;
        return false;
    }
    const int d = SignedAngleDifference(targetHeading, heading);
    // Unlike the leg, each step covers a share of what is left, and t0 moves up to match. With
    // 1000 units and 200 ms left, 50 ms turn 250, leaving 750 for 150 ms.
    heading += static_cast<int>(Elapsed(t0, now) * d / span);
    t0 = now;
    return false;
}

void CUnit::UpdateScreenPos() {
    const BattleView& view = Battle().view;
    screenX = (x - view.cameraX) / view.zoom + battle::kViewOrigin;
    screenY = (y - view.cameraY) / view.zoom + battle::kViewOrigin;
}

bool CUnit::IsUnderCursor(int radius) const {
    const BattleView& view = Battle().view;
    // The radius is in map units and shrinks with the zoom like the positions do.
    const int64_t reach = radius / view.zoom;
    return visible && alive &&
           Square(view.cursorX - screenX) + Square(view.cursorY - screenY) <= reach * reach;
}

void CUnit::Spot(CUnit& other) const {
    if (exists && !other.spotted &&
        Square(other.x - x) + Square(other.y - y) <= battle::kSightRadiusSquared) {
        other.spotted = true;
    }
}

// With two flags, visible holds the last complete result while the next pass is still collecting
// marks.
void CUnit::CommitSighting() {
    visible = spotted;
    spotted = false;
}

void CUnit::DrawSightCircle() const {
    if (!exists || std::abs(screenX - battle::kViewCentre) > kSightCircleReach ||
        std::abs(screenY - battle::kViewCentre) > kSightCircleReach) {
        return;
    }
    const int side = unit_sheet::kSightDiscSize / Battle().view.zoom;
    const Rect source = unit_sheet::SightDisc();
    // The origin added by UpdateScreenPos is taken off again for the sight canvas.
    Battle().canvas.sight->DrawRect(
        CentredRect(screenX - battle::kViewOrigin, screenY - battle::kViewOrigin, side, side),
        battle::kSightDepth, &source, battle::kOpaqueWhite, 1);
}

void CUnit::FollowExplosion() {
    if (!alive && explosion.Follow(screenX, screenY)) {
        Despawn();
    }
}

bool CUnit::OnScreen(int reach) const {
    return std::abs(screenX - battle::kViewCentre) < reach && std::abs(screenY - battle::kViewCentre) < reach;
}

int CUnit::FleetSpeed(int factor) const {
    return (spd + battle::kSpeedBase) * factor;
}

bool CUnit::DrawExplosionIfDestroyed() {
    if (alive) {
        return false;
    }
    explosion.DrawAt(*Battle().canvas.units, screenX, screenY);
    return true;
}

void CUnit::DrawSprite(const Rect& source, int width, int height) const {
    const int zoom = Battle().view.zoom;
    Battle().canvas.units->DrawRect(CentredRect(screenX, screenY, width / zoom, height / zoom),
                                    battle::kUnitDepth, &source, battle::kOpaqueWhite, 1);
}

void CUnit::DrawRotatedSprite(const Rect& source, int width, int height, int pivotX, int pivotY) const {
    const int zoom = Battle().view.zoom;
    Battle().canvas.units->DrawRectRotated(CentredRect(screenX, screenY, width / zoom, height / zoom),
                                           battle::kUnitDepth, &source, battle::kOpaqueWhite, heading,
                                           pivotX / zoom, pivotY / zoom, 1);
}

}  // namespace skarn::client
