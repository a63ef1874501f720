/*
 * Moves and draws fleets, and gives the local player's fleets weapons, EN and escorts. A course is
 * stored first, then turned into a turn or a leg, which the updates advance frame by frame. In a
 * local fleet, turning holds back movement, weapons and EN gain. The two weapons work on the
 * fleet's own EN value, and an order that succeeds with one clears the target of the other.
 */
#include "client/battle/unit_fleet.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "client/battle/battle_state.h"
#include "client/battle/order_messages.h"
#include "client/battle/unit_sheet.h"
#include "client/shell/net_client.h"
#include "common/protocol/opcodes.h"

namespace skarn::client {

namespace {

namespace effect = skarn::protocol::effect;

constexpr int kFleetReach = 282;
constexpr int kFleetWidth = 48;
constexpr int kFleetHeight = 40;
constexpr int kLabelBelow = 16;
constexpr int kCountLabelLeft = 24;
constexpr int kCountLabelGap = 9;
constexpr int kMarkerWidth = 8;
constexpr int kMarkerHeight = 7;
constexpr int kMarkerPivotX = 2;
constexpr int kMarkerPivotY = 3;
constexpr int kBeamKind = 0;
constexpr int kRailgunKind = 1;

}  // namespace

void CUnitFleet::Update(int) {
    if (!exists) {
        return;
    }
    if (alive) {
        // The turn must step first. While it is pending it sets t0 to the current time, so
        // StepMove sees no time elapsed and holds the fleet at its leg origin.
        StepTurn();
        StepMove();
    }
    UpdateViewAndEffects();
}

// The effects take the screen position, so it has to be refreshed before they follow it.
void CUnitFleet::UpdateViewAndEffects() {
    UpdateScreenPos();
    FollowExplosion();
    beam.Follow(screenX, screenY);
    supply.Follow(screenX, screenY);
    ecm.Follow(screenX, screenY);
}

void CUnitFleet::Draw(int participant, int slot) {
    if (!exists || DrawExplosionIfDestroyed()) {
        return;
    }
    BattleState& battle = Battle();
    const int zoom = battle.view.zoom;
    const int team = participant / battle::kPlacesPerTeam;
    // With sighting off, visible no longer counts and every fleet gets its label.
    const bool labelled = visible || !battle.sightOn;
    if (OnScreen(kFleetReach)) {
        DrawRotatedSprite(unit_sheet::Fleet(team), kFleetWidth, kFleetHeight, kFleetWidth / 2,
                          kFleetHeight / 2);
        if (labelled) {
            const int labelY = screenY + kLabelBelow / zoom;
            battle.canvas.labels->DrawFleetName(participant, screenX, labelY);
            char text[32];
            std::snprintf(text, sizeof text, "(%2d)%5d", slot + 1, count);
            battle.canvas.labels->DrawDigits(screenX - kCountLabelLeft, labelY + kCountLabelGap, text);
        }
    }
    // Stands outside the view check because a beam can reach into view from a fleet beyond its
    // edge. The target may have gone since the shot, hence the exists test.
    if (shotTarget != nullptr && shotTarget->exists) {
        beam.DrawAt(*battle.canvas.units, shotTarget->screenX, shotTarget->screenY);
    }
    const bool own = participant == battle.localIndex;
    // The player's own fleets stay on the minimap even when not visible; others need the same
    // condition as the label.
    if (!own && !labelled) {
        return;
    }
    const Rect source = own ? unit_sheet::OwnMinimapMarker() : unit_sheet::MinimapMarker(team);
    const int left = x / battle::kMinimapScale + battle::kMinimapLeft;
    const int top = y / battle::kMinimapScale + battle::kMinimapTop;
    battle.canvas.minimap->DrawRectRotated({left, top, left + kMarkerWidth, top + kMarkerHeight},
                                           battle::kUnitDepth, &source, battle::kOpaqueWhite, heading,
                                           kMarkerPivotX, kMarkerPivotY, 1);
}

void CUnitFleet::Spawn(bool isVisible, int newCount) {
    CUnit::Spawn(isVisible, newCount);
    // Without a target Draw skips the beam, so a reused slot shows no shot from its former fleet.
    shotTarget = nullptr;
    supply.Rewind();
    ecm.Rewind();
    escorts.clear();
}

void CUnitFleet::SetCourse(int courseX, int courseY, int courseHeading, int courseDestX, int courseDestY,
                           int courseSpeedFactor) {
    // Must come first: both branches compute from the position, heading and destination stored
    // here.
    CUnit::SetCourse(courseX, courseY, courseHeading, courseDestX, courseDestY, courseSpeedFactor);
    if (courseSpeedFactor < 0) {
        StartLeg(FleetSpeed(1));
    } else {
        StartTurn(battle::kTurnRateFactor * FleetSpeed(1));
        shotTarget = nullptr;
    }
}

void CUnitFleet::TriggerEffect(int kind, CUnit* target) {
    switch (kind) {
        case effect::kEcm:
            // Rewinding before the start makes a repeated effect begin again from its first state.
            ecm.Rewind();
            ecm.Start();
            break;
        case effect::kSupply:
            supply.Rewind();
            supply.Start();
            break;
        case effect::kBeam:
            // The target is borrowed, not owned; Draw reads its current position, so the beam
            // follows a moving target.
            shotTarget = target;
            beam.Fire(kBeamKind);
            break;
        case effect::kRailgun:
            shotTarget = target;
            beam.Fire(kRailgunKind);
            break;
        default:
            break;
    }
}

// The battle's weapon types must be set before a fleet is built, as they are read just once here.
// Both weapons receive the address of en, so the fleet must stay at its place in memory while they
// exist.
CUnitFleetMe::CUnitFleetMe() : enTimer(battle::kEnRegenerationFrames, true) {
    const BattleState& battle = Battle();
    weapons[0] = CreateWeapon(battle.weapon1Type, battle.WeaponTable(battle.weapon1Type), &en);
    weapons[1] = CreateWeapon(battle.weapon2Type, battle.WeaponTable(battle.weapon2Type), &en);
}

// CUnit::Spawn calls this through the virtual Reset, so loading EN and ammunition before spawning
// would be lost.
void CUnitFleetMe::Reset(bool isVisible, int ownerSpd) {
    CUnitFleet::Reset(isVisible, ownerSpd);
    en = 0;
    selectedWeapon = -1;
    enTimer.count = 0;
    enTimer.running = true;
    for (auto& weapon : weapons) {
        if (weapon) {
            weapon->EmptyAmmo();
            weapon->ClearTarget();
        }
    }
}

void CUnitFleetMe::Update(int) {
    if (!exists) {
        return;
    }
    // StepTurn returns false even on the frame that completes the turn, so movement and weapons
    // start one frame later.
    if (alive && StepTurn()) {
        const bool arrived = StepMove();
        CWeapon* weapon = selectedWeapon >= 0 ? Weapon(selectedWeapon) : nullptr;
        if (weapon != nullptr) {
            // The weapon acts during the leg as well and is told whether the fleet has arrived.
            weapon->Act(arrived);
        }
        // The timer ticks only while the fleet stands at its destination, so EN does not grow on
        // the move.
        if (arrived && enTimer.Tick()) {
            en = std::min(en + 1, Battle().maxEn);
        }
    }
    UpdateViewAndEffects();
}

void CUnitFleetMe::StartLeg(int speed) {
    // Runs first because a speed of zero or less resets the destination to the present position;
    // the escorts then get their own positions as destinations.
    CUnitFleet::StartLeg(speed);
    for (const Escort& escort : escorts) {
        const CUnit& searcher = *escort.unit;
        // The fleet's displacement is added to the searcher's position: going from (100, 100) to
        // (400, 100), a searcher at (120, 90) is sent to (420, 90).
        battle::SendCourse(Battle(), {.unit = escort.slot,
                                      .x = searcher.x,
                                      .y = searcher.y,
                                      .heading = 0,
                                      .destinationX = destX - x + searcher.x,
                                      .destinationY = destY - y + searcher.y,
                                      .speedFactor = static_cast<int8_t>(speed)});
    }
}

void CUnitFleetMe::OrderWeaponAtUnit(int w, int ownerSlot, int participant, int slot) {
    CWeapon* weapon = Weapon(w);
    // If the aim fails, the earlier selection and both weapons' targets stay untouched by this
    // method.
    if (weapon != nullptr && weapon->AimAtUnit(ownerSlot, participant, slot)) {
        selectedWeapon = w;
        // A non-null weapon proves that w is 0 or 1, so 1 - w names the other one, which may be
        // null.
        if (CWeapon* other = Weapon(1 - w)) {
            other->ClearTarget();
        }
    }
}

void CUnitFleetMe::OrderWeaponAtPoint(int w, int ownerSlot, int pointX, int pointY) {
    CWeapon* weapon = Weapon(w);
    if (weapon != nullptr && weapon->AimAtPoint(ownerSlot, pointX, pointY)) {
        selectedWeapon = w;
        if (CWeapon* other = Weapon(1 - w)) {
            other->ClearTarget();
        }
    }
}

void CUnitFleetMe::CancelWeapons() {
    // With -1 Update finds no weapon to act, even before a new order arrives.
    selectedWeapon = -1;
    for (auto& weapon : weapons) {
        if (weapon) {
            weapon->ClearTarget();
        }
    }
}

void CUnitFleetMe::Load(bool full, int addedEn, int ammo1, int ammo2) {
    namespace weapon = skarn::protocol::weapon;
    const BattleState& battle = Battle();
    const int types[2] = {battle.weapon1Type, battle.weapon2Type};
    const int amounts[2] = {ammo1, ammo2};
    for (int w = 0; w < 2; ++w) {
        // On a supply run with types supply and another weapon, only the second amount is added; a
        // full load adds both.
        if (weapons[w] && (full || types[w] != weapon::kSupply)) {
            weapons[w]->AddAmmo(battle.WeaponTable(types[w]), amounts[w]);
        }
    }
    // Anything above the maximum is lost: 90 plus 30 with a maximum of 100 gives 100.
    en = std::min(en + addedEn, battle.maxEn);
}

// Update's "none selected" value -1 and other indexes out of range give null instead of reading
// past the array.
CWeapon* CUnitFleetMe::Weapon(int w) const {
    return w == 0 || w == 1 ? weapons[w].get() : nullptr;
}

}  // namespace skarn::client
