/*
 * Flies homing missiles and straight bombs, with the flag straight choosing between them. Other
 * participants' units are only moved and drawn, while the local player's also decide when to hit
 * and send the requests. Spawn prepares the slot, SetCourse then picks the kind, and each update
 * steers or moves before refreshing the view. The flag armed ends both the flight and the requests
 * of a local unit.
 */
#include "client/battle/unit_missile.h"

#include <cstdio>

#include "client/battle/battle_state.h"
#include "client/battle/order_messages.h"
#include "client/battle/player.h"
#include "client/battle/unit_sheet.h"
#include "client/shell/net_client.h"
#include "common/math/cmath.h"
#include "common/protocol/opcodes.h"

namespace skarn::client {

namespace {

namespace effect = skarn::protocol::effect;

constexpr int kMissileReach = 280;
constexpr int kMissileWidth = 24;
constexpr int kMissileHeight = 16;
constexpr int kMissilePivotX = 10;
constexpr int kMissilePivotY = 8;
constexpr int kBombSize = 8;
constexpr int kCountLabelLeft = 18;
constexpr int kCountLabelBelow = 16;

int64_t DistanceSquared(const CUnit& unit, int x, int y) {
    const int64_t dx = unit.x - x;
    const int64_t dy = unit.y - y;
    return dx * dx + dy * dy;
}

}  // namespace

void CUnitMissile::Update(int) {
    if (!exists) {
        return;
    }
    if (alive) {
        if (straight) {
            StepMove();
        } else if (const CUnit* target = HomingTarget()) {
            HomingStep(*target);
        }
    }
    UpdateViewAndEffects();
}

void CUnitMissile::UpdateViewAndEffects() {
    UpdateScreenPos();
    blast.Follow(screenX, screenY);
    FollowExplosion();
}

// Spawn leaves the participant at -1, which is caught here until a homing course names a target.
CUnit* CUnitMissile::HomingTarget() const {
    if (targetParticipant < 0 || targetParticipant >= battle::kParticipantTable) {
        return nullptr;
    }
    return Battle().UnitAt(targetParticipant, targetSlot);
}

// Steers from the float position, which keeps the fractions that x and y drop; adding to the
// integers would lose part of every step.
void CUnitMissile::HomingStep(const CUnit& target) {
    const int bearing = CMath::Atan2(target.x - static_cast<int>(fx), target.y - static_cast<int>(fy));
    const int d = (bearing - heading) & 0xFFFF;
    // The push is strongest with the target nearly ahead and zero with it right behind. For d =
    // 100 it is in proportion to -32668 and the heading rises; for d = 65436 it is +32668 and the
    // heading falls, so both turn the shorter way. The last term takes off a share of the rate
    // each frame, which keeps it from growing without limit.
    turnRate = turnRate + (d - CMath::kHalfTurn) / battle::kMissileSteerDivisor -
               turnRate / battle::kMissileDampingDivisor;
    heading -= turnRate;
    fx += battle::kMissileStep * CMath::Cos(heading);
    x = static_cast<int>(fx);
    fy += battle::kMissileStep * CMath::Sin(heading);
    y = static_cast<int>(fy);
}

void CUnitMissile::Draw(int participant, int) {
    if (!exists || DrawExplosionIfDestroyed() || !OnScreen(kMissileReach)) {
        return;
    }
    const BattleState& battle = Battle();
    const int team = participant / battle::kPlacesPerTeam;
    // A bomb's marker is drawn unrotated, since its straight course never turns it toward the
    // destination.
    if (straight) {
        DrawSprite(unit_sheet::SmallMarker(team), kBombSize, kBombSize);
    } else {
        DrawRotatedSprite(unit_sheet::HomingMissile(team), kMissileWidth, kMissileHeight, kMissilePivotX,
                          kMissilePivotY);
    }
    if (visible || !battle.sightOn) {
        char text[16];
        std::snprintf(text, sizeof text, "%5d", count);
        battle.canvas.labels->DrawDigits(screenX - kCountLabelLeft,
                                         screenY + kCountLabelBelow / battle.view.zoom, text);
    }
}

void CUnitMissile::Spawn(bool isVisible, int newCount) {
    // Has to come before the lines below, because its Reset puts the unit at the default position.
    CUnit::Spawn(isVisible, newCount);
    straight = false;
    turnRate = 0;
    targetParticipant = -1;
    targetSlot = -1;
    x = y = battle::kMissileSpawnPosition;
    life = battle::kMissileLife;
    blast.Rewind();
}

void CUnitMissile::SetCourse(int courseX, int courseY, int courseHeading, int courseDestX, int courseDestY,
                             int courseSpeedFactor) {
    CUnit::SetCourse(courseX, courseY, courseHeading, courseDestX, courseDestY, courseSpeedFactor);
    fx = static_cast<float>(courseX);
    fy = static_cast<float>(courseY);
    // In a homing course the destination fields carry the target's participant and slot, not
    // coordinates. The base class stores them as destX and destY too, but a homing missile never
    // runs StepMove on them.
    if (courseSpeedFactor == battle::kHomingCourse) {
        targetParticipant = courseDestX;
        targetSlot = courseDestY;
        straight = false;
    } else {
        straight = true;
        // Bombs fly at a fixed speed whatever factor the course brings, and start without a turn.
        StartLeg(battle::kBombSpeed);
    }
}

void CUnitMissile::TriggerEffect(int kind, CUnit*) {
    // An unseen missile or bomb shows no blast, so the effect does not give away its place.
    if (!visible) {
        return;
    }
    if (kind == effect::kBomb) {
        blast.Blast(battle::kBombBlastRadius);
    } else if (kind == effect::kMissile) {
        blast.Blast(battle::kMissileBlastRadius);
    }
}

void CUnitMissileMe::Spawn(bool isVisible, int newCount) {
    CUnitMissile::Spawn(isVisible, newCount);
    armed = true;
}

void CUnitMissileMe::Update(int slot) {
    if (!exists) {
        return;
    }
    // A disarmed unit neither moves nor sends again, but its blast and explosion still advance
    // below.
    if (alive && armed) {
        if (straight) {
            OwnBombStep(slot);
        } else if (targetParticipant >= 0 && targetParticipant < battle::kParticipantTable) {
            OwnMissileStep(slot);
        }
    }
    UpdateViewAndEffects();
}

// The checks below are not exclusive: several requests may leave in one frame, and the server
// decides each.
void CUnitMissileMe::OwnMissileStep(int slot) {
    const BattleState& battle = Battle();
    const CPlayer* owner = battle.Participant(targetParticipant);
    const CUnit* target = battle.UnitAt(targetParticipant, targetSlot);
    // Losing the target ends the missile; it does not look for another.
    if (target == nullptr || !owner->active || !target->exists) {
        SelfDestruct(slot);
        armed = false;
    }
    life -= 1;
    // A life of 2 counts 1, 0, -1, so the request goes out on the third armed frame.
    if (life < 0) {
        SelfDestruct(slot);
        armed = false;
    }
    // A slot that names no unit leaves nothing to steer toward.
    if (target == nullptr) {
        return;
    }
    // Tests the position before this frame's step, and a distance of exactly the hit radius
    // counts.
    if (DistanceSquared(*target, static_cast<int>(fx), static_cast<int>(fy)) <=
        battle::kMissileHitRadiusSquared) {
        battle::SendEffect(Battle(), effect::kMissile, battle.localIndex, slot, battle::kNoOtherEnd, 0);
        battle::SendAttack(Battle(), battle::kAttackMissile, slot, targetParticipant, targetSlot);
        SelfDestruct(slot);
        armed = false;
    }
    // Still runs after a hit or an expired life; with armed false it is then the last step.
    HomingStep(*target);
}

void CUnitMissileMe::OwnBombStep(int slot) {
    // StepMove returns true one call after arrival, so the bomb rests at its destination for a
    // frame before it goes off.
    if (!StepMove()) {
        return;
    }
    const BattleState& battle = Battle();
    battle::SendEffect(Battle(), effect::kBomb, battle.localIndex, slot, battle::kNoOtherEnd, 0);
    // Cleared at once so that the next frame does not set the bomb off again.
    armed = false;
    const int blastX = x;
    const int blastY = y;
    // There is no team test: allied units, bases and the player's own units in range are hit as
    // well.
    for (int i = 0; i < battle::kParticipantTable; ++i) {
        const CPlayer* participant = battle.Participant(i);
        if (participant == nullptr || !participant->active) {
            continue;
        }
        // The bases participant has one unit per team, so the usual slot count would not fit it.
        const int slots = i == battle::kBasesOwner ? battle::kTeams : battle::kUnitsPerParticipant;
        for (int j = 0; j < slots; ++j) {
            const CUnit* unit = participant->units[j].get();
            if ((i == battle.localIndex && j == slot) || !unit->exists) {
                continue;
            }
            if (DistanceSquared(*unit, blastX, blastY) <= battle::kBombBlastRadiusSquared) {
                battle::SendAttack(Battle(), battle::kAttackBomb, slot, i, j);
            }
        }
    }
    // The loop skipped the bomb itself, so its own destruction is requested exactly once, after
    // the hits.
    battle::SendAttack(Battle(), battle::kAttackBomb, slot, battle.localIndex, slot);
}

// Requests an attack of the unit on itself. Nothing changes locally, so callers clear armed
// themselves to avoid sending it again each frame.
void CUnitMissileMe::SelfDestruct(int slot) const {
    battle::SendAttack(Battle(), battle::kAttackMissile, slot, Battle().localIndex, slot);
}

}  // namespace skarn::client
