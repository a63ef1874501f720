/*
 * Keeps one participant's unit slots and passes spawns, courses, effects, drawing and hit tests on
 * to the unit in the addressed slot. EnterBattle resets the slots and then sets the active flag,
 * which gates the per-frame work; LeaveBattle clears it. The local participant turns clicks into
 * order messages or hands them to the selected fleet. The owner of the bases fills only its first
 * slots and so replaces the loops over all of them.
 */
#include "client/battle/player.h"

#include "client/battle/battle_state.h"
#include "client/battle/order_messages.h"
#include "client/battle/unit_base.h"
#include "client/battle/unit_fleet.h"
#include "client/battle/unit_missile.h"
#include "client/battle/unit_search.h"
#include "client/shell/net_client.h"

namespace skarn::client {

using battle::IsFleetSlot;

namespace {

constexpr int kPlainSearcher = 1;    // a searcher value that escorts nobody
// CommandAt adds this base and SpawnUnit subtracts it, so both must agree: fleet 3 travels as
// value 5.
constexpr int kEscortValueBase = 2;  // value 2 + k escorts fleet k

bool IsSearcherSlot(int slot) {
    return slot >= battle::kFirstSearcher && slot <= battle::kLastSearcher;
}

int HitRadius(int slot) {
    if (IsFleetSlot(slot)) {
        return battle::kFleetHitRadius;
    }
    return IsSearcherSlot(slot) ? battle::kSearcherHitRadius : battle::kMissileHitTestRadius;
}

}  // namespace

// Reads the local index from the battle, so that must be set before a participant is made. The
// local participant's fleets and missiles get classes of their own; CPlayerMe::Fleet relies on
// this for its cast.
CPlayer::CPlayer(int participantIndex) : index(participantIndex) {
    if (participantIndex >= battle::kParticipants) {
        // Slots from kBases on stay null here, so a loop over the full set of slots must not run
        // on the owner of the bases.
        for (int j = 0; j < battle::kBases; ++j) {
            units[j] = std::make_unique<CUnitBase>();
        }
        return;
    }
    const bool local = participantIndex == Battle().localIndex;
    for (int j = 0; j < battle::kUnitsPerParticipant; ++j) {
        if (IsFleetSlot(j)) {
            units[j] = local ? std::make_unique<CUnitFleetMe>() : std::make_unique<CUnitFleet>();
        } else if (IsSearcherSlot(j)) {
            units[j] = std::make_unique<CUnitSearch>();
        } else {
            units[j] = local ? std::make_unique<CUnitMissileMe>() : std::make_unique<CUnitMissile>();
        }
    }
}

CPlayer::~CPlayer() = default;

void CPlayer::UpdateUnits() {
    if (!active) {
        return;
    }
    for (int i = 0; i < battle::kUnitsPerParticipant; ++i) {
        units[i]->Update(i);
    }
}

void CPlayer::DrawUnits() {
    if (!active) {
        return;
    }
    for (int i = 0; i < battle::kUnitsPerParticipant; ++i) {
        units[i]->Draw(index, i);
    }
}

void CPlayer::DrawSightCircles() {
    if (!active) {
        return;
    }
    for (int i = 0; i < battle::kFirstMissile; ++i) {
        units[i]->DrawSightCircle();
    }
}

int CPlayer::HitTest() {
    if (!active) {
        return -1;
    }
    // Slots are tried in ascending order, so where units overlap a fleet wins over a searcher and
    // a searcher over a missile.
    for (int i = 0; i < battle::kUnitsPerParticipant; ++i) {
        if (units[i]->IsUnderCursor(HitRadius(i))) {
            return i;
        }
    }
    return -1;
}

void CPlayer::SpawnUnit(int slot, int value) {
    if (!active) {
        return;
    }
    if (IsFleetSlot(slot)) {
        // The first argument tells whether this participant plays in the local team. With five
        // places per team, index 7 gives team 1.
        units[slot]->Spawn(index / battle::kPlacesPerTeam == Battle().localTeam, value);
    } else if (IsSearcherSlot(slot)) {
        // The unit itself is spawned as plain whatever the value; the escort is recorded in the
        // fleet's list. Value 1 gives fleet -1, which is no fleet slot, so nothing is attached;
        // value 5 attaches the searcher to fleet 3.
        units[slot]->Spawn(true, kPlainSearcher);
        const int fleet = value - kEscortValueBase;
        if (IsFleetSlot(fleet)) {
            // The list gets a plain pointer while the slot keeps ownership. It stays valid because
            // this class does not replace a slot's unit after construction.
            units[fleet]->escorts.push_back({slot, units[slot].get()});
        }
    } else if (slot >= battle::kFirstMissile && slot < battle::kUnitsPerParticipant) {
        units[slot]->Spawn(true, value);
    }
}

void CPlayer::EnterBattle(const std::string& playerName, int playerAtk, int playerDef, int playerSpd,
                          int playerWeapon1, int playerWeapon2) {
    name = playerName;
    atk = playerAtk;
    def = playerDef;
    spd = playerSpd;
    weapon1 = playerWeapon1;
    weapon2 = playerWeapon2;
    Battle().canvas.labels->AddFleetName(index, FleetLabel(name, Battle().languageEnglish));
    // Units are reset before active is set, so the update and draw loops do not meet what an
    // earlier player left in the slots.
    for (auto& unit : units) {
        unit->Reset(false, spd);
    }
    active = true;
}

void CPlayer::LeaveBattle() {
    active = false;
    Battle().canvas.labels->RemoveFleetName(index);
    for (auto& unit : units) {
        unit->Despawn();
    }
}

void CPlayer::DrawSearchers() {
    if (!active) {
        return;
    }
    for (int i = battle::kFirstSearcher; i <= battle::kLastSearcher; ++i) {
        units[i]->Draw(index, i);
    }
}

// Makes 40 times 20 Spot calls for one pair of participants. Only other is tested for being
// active, so the caller decides whether this side looks at all.
void CPlayer::SpotFleets(CPlayer& other) {
    if (!other.active) {
        return;
    }
    for (int i = 0; i < battle::kFirstMissile; ++i) {
        for (int j = 0; j < battle::kFleets; ++j) {
            units[i]->Spot(*other.units[j]);
        }
    }
}

void CPlayer::CommitSighting() {
    if (!active) {
        return;
    }
    for (int j = 0; j < battle::kFleets; ++j) {
        units[j]->CommitSighting();
    }
}

int CPlayer::TotalShips() const {
    if (!active) {
        return 0;
    }
    int total = 0;
    for (int j = 0; j < battle::kFleets; ++j) {
        if (units[j]->exists) {
            total += units[j]->count;
        }
    }
    return total;
}

int CPlayer::SetUnitCount(int slot, int count) {
    CUnit* unit = Unit(slot);
    return active && unit != nullptr ? unit->SetCount(count) : 0;
}

void CPlayer::SetUnitCourse(int slot, int x, int y, int heading, int destX, int destY, int speedFactor) {
    if (CUnit* unit = Unit(slot); active && unit != nullptr) {
        unit->SetCourse(x, y, heading, destX, destY, speedFactor);
    }
}

void CPlayer::TriggerUnitEffect(int kind, int slot, CPlayer* other, int otherSlot) {
    if (CUnit* unit = Unit(slot); active && unit != nullptr) {
        // A missing other participant and a slot it does not have both reach the unit as null.
        unit->TriggerEffect(kind, other != nullptr ? other->Unit(otherSlot) : nullptr);
    }
}

// For the owner of the bases a slot past the last base is in range but empty, so it gives null as
// well.
CUnit* CPlayer::Unit(int slot) const {
    return slot >= 0 && slot < battle::kUnitsPerParticipant ? units[slot].get() : nullptr;
}

CPlayerMe::CPlayerMe(int participantIndex) : CPlayer(participantIndex) {}

CPlayerMe::~CPlayerMe() = default;

int CPlayerMe::FreeSearchers() const {
    int free = 0;
    for (int i = battle::kFirstSearcher; i <= battle::kLastSearcher; ++i) {
        free += units[i]->exists ? 0 : 1;
    }
    return free;
}

int CPlayerMe::WeaponAmmo(int fleet, int w) const {
    const CUnitFleetMe* unit = Fleet(fleet);
    const CWeapon* weapon = unit != nullptr ? unit->Weapon(w) : nullptr;
    return weapon != nullptr ? weapon->Ammo() : 0;
}

void CPlayerMe::LoadFleet(int slot, bool full, int en, int ammo1, int ammo2) {
    if (CUnitFleetMe* fleet = Fleet(slot); active && fleet != nullptr) {
        fleet->Load(full, en, ammo1, ammo2);
    }
}

void CPlayerMe::TargetUnit(int mode, int fleet, int participant, int slot) {
    CUnitFleetMe* unit = Fleet(fleet);
    if (unit == nullptr || !unit->exists) {
        return;
    }
    if (mode == command_mode::kWeapon1 || mode == command_mode::kWeapon2) {
        unit->OrderWeaponAtUnit(mode, fleet, participant, slot);
    } else if (mode == command_mode::kRecallSearcher && participant == index && IsSearcherSlot(slot)) {
        // The searcher is named both as attacker and as target: recalling slot 22 sends 22 twice,
        // with this player as the target's owner.
        battle::SendAttack(Battle(), battle::kAttackRecall, slot, index, slot);
    }
}

void CPlayerMe::CommandAt(int mode, int fleet, int x, int y) {
    CUnitFleetMe* unit = Fleet(fleet);
    if (unit == nullptr || !unit->exists) {
        return;
    }
    const bool shift = Battle().orders.leftShift;
    if (mode == command_mode::kWeapon1 || mode == command_mode::kWeapon2) {
        unit->OrderWeaponAtPoint(mode, fleet, x, y);
    } else if (mode == command_mode::kLaunchSearcher) {
        for (int s = battle::kFirstSearcher; s <= battle::kLastSearcher; ++s) {
            if (!units[s]->exists) {
                // The create message goes first because the course names the unit it makes. With
                // Shift, fleet 3 sends the value 5 and the searcher becomes its escort.
                battle::SendCreateUnit(Battle(), fleet, s, shift ? fleet + kEscortValueBase : kPlainSearcher);
                // The course is spelled out from the fleet's position, since SendCourseFromHere
                // sends nothing for a unit that is not there yet.
                battle::SendCourse(Battle(), {.unit = s,
                                              .x = unit->x,
                                              .y = unit->y,
                                              .heading = 0,
                                              .destinationX = x,
                                              .destinationY = y,
                                              .speedFactor = battle::kOrdinaryMove});
                return;
            }
        }
    } else if (mode >= command_mode::kFirstMove && mode <= command_mode::kLastMove) {
        // With Shift the fleet slides backwards keeping its heading and its weapon order.
        const int factor = mode - (command_mode::kFirstMove - 1);
        // Modes 4 to 8 give factors 1 to 5; with Shift, mode 6 sends -3.
        battle::SendCourseFromHere(Battle(), fleet, x, y, shift ? -factor : factor);
        if (!shift) {
            unit->CancelWeapons();
        }
    }
}

CUnitFleetMe* CPlayerMe::Fleet(int slot) const {
    // The cast holds only for the local participant, whose fleet slots the constructor filled with
    // CUnitFleetMe.
    return IsFleetSlot(slot) ? static_cast<CUnitFleetMe*>(units[slot].get()) : nullptr;
}

CPlayerBase::CPlayerBase() : CPlayer(battle::kBasesOwner) {
    // The bases take part from the start; EnterBattle would reset slots that are null here.
    active = true;
}

CPlayerBase::~CPlayerBase() = default;

void CPlayerBase::UpdateUnits() {
    if (!active) {
        return;
    }
    for (int j = 0; j < battle::kBases; ++j) {
        units[j]->Update(j);
    }
}

void CPlayerBase::DrawUnits() {
    if (!active) {
        return;
    }
    for (int j = 0; j < battle::kBases; ++j) {
        units[j]->Draw(index, j);
    }
}

void CPlayerBase::DrawSightCircles() {
    if (active) {
        units[Battle().localTeam]->DrawSightCircle();
    }
}

int CPlayerBase::HitTest() {
    if (!active) {
        return -1;
    }
    for (int j = 0; j < battle::kBases; ++j) {
        if (units[j]->IsUnderCursor(battle::kBaseHitRadius)) {
            return j;
        }
    }
    return -1;
}

void CPlayerBase::SpawnUnit(int slot, int value) {
    if (slot >= 0 && slot < battle::kBases) {
        units[slot]->Spawn(true, value);
    }
}

}  // namespace skarn::client
