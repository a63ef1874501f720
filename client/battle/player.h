#pragma once

#include <array>
#include <memory>
#include <string>

#include "client/battle/battle_constants.h"
#include "client/battle/unit.h"

namespace skarn::client {

class CUnitFleetMe;

// Command modes of the command dialog.
namespace command_mode {
inline constexpr int kWeapon1 = 0;
inline constexpr int kWeapon2 = 1;
inline constexpr int kLaunchSearcher = 2;
inline constexpr int kRecallSearcher = 3;
inline constexpr int kFirstMove = 4;  // moves at speed factor 1..5
inline constexpr int kLastMove = 8;
}  // namespace command_mode

// One battle participant with its sixty unit slots: fleets 0..19, searchers 20..39, missiles and
// bombs 40..59 (slot 40 + k belongs to fleet k). The slots are made once and reused.
class CPlayer {
public:
    explicit CPlayer(int index);
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;
    virtual ~CPlayer();

    virtual void UpdateUnits();
    virtual void DrawUnits();
    virtual void DrawSightCircles();
    // The first slot under the cursor, or -1.
    virtual int HitTest();
    virtual void SpawnUnit(int slot, int value);

    void EnterBattle(const std::string& name, int atk, int def, int spd, int weapon1, int weapon2);
    void LeaveBattle();
    void DrawSearchers();
    // Every unit of this participant in slots 0..39 looks for the fleets of other.
    void SpotFleets(CPlayer& other);
    void CommitSighting();
    int TotalShips() const;
    int SetUnitCount(int slot, int count);
    void SetUnitCourse(int slot, int x, int y, int heading, int destX, int destY, int speedFactor);
    void TriggerUnitEffect(int kind, int slot, CPlayer* other, int otherSlot);
    // The unit in a slot; null outside the slots this participant has.
    CUnit* Unit(int slot) const;

    bool active = false;
    int index;
    std::string name;
    int atk = 0;
    int def = 0;
    int spd = 0;
    int weapon1 = 0;
    int weapon2 = 0;
    std::array<std::unique_ptr<CUnit>, battle::kUnitsPerParticipant> units;
};

// The local participant: the entry points of the local player's orders.
class CPlayerMe final : public CPlayer {
public:
    explicit CPlayerMe(int index);
    ~CPlayerMe() override;

    int FreeSearchers() const;
    int WeaponAmmo(int fleet, int w) const;
    void LoadFleet(int slot, bool full, int en, int ammo1, int ammo2);
    // A click on a unit with the command dialog's mode and selected fleet.
    void TargetUnit(int mode, int fleet, int participant, int slot);
    // A click on a field point with the command dialog's mode and selected fleet.
    void CommandAt(int mode, int fleet, int x, int y);
    // The local fleet in a slot 0..19, or null.
    CUnitFleetMe* Fleet(int slot) const;
};

// The owner of the four bases, addressed as participant 20; slot j is the base of team j.
class CPlayerBase final : public CPlayer {
public:
    CPlayerBase();
    ~CPlayerBase() override;

    void UpdateUnits() override;
    void DrawUnits() override;
    void DrawSightCircles() override;
    int HitTest() override;
    void SpawnUnit(int slot, int value) override;
};

}  // namespace skarn::client
