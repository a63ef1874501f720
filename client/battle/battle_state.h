#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/battle/battle_canvas.h"
#include "client/battle/battle_constants.h"
#include "common/thread/critical_section.h"

namespace skarn::client {

class CNetClient;
class CPlayer;
class CPlayerMe;
class CPlayerBase;
class CUnit;
class CEffect;

// What the scene tells the model about the view each frame.
struct BattleView {
    int zoom = 1;  // 1..4
    int cameraX = 0;
    int cameraY = 0;
    int cursorX = -10000;  // window pixels
    int cursorY = -10000;
};

// The order inputs that the command dialog and the keyboard hold.
struct BattleOrders {
    int selectedFleet = 0;
    bool leftShift = false;  // held, with the cursor not over a UI window
};

// The battle-start message and the choices made on entering the channel.
struct BattleStart {
    int localIndex = 0;
    std::string channelName;
    std::array<std::string, battle::kTeams> teamNames;
    int maxEn = 0;
    std::array<int, battle::kWeaponTableSize> weaponTable{};
    int weapon1Type = 0;
    int weapon2Type = 0;
    bool languageEnglish = false;
    CNetClient* net = nullptr;  // what units and weapons send through; null sends nothing
};

// The battle-wide record: participants, their units, the settings of the battle and what the frame
// and the view are. One lock guards the whole model: hold it (BattleLock) while applying a received
// message, for the scene's whole Update and Draw, and for each phase of a sighting pass; never wait
// for another thread while holding it.
class BattleState {
public:
    BattleState();
    ~BattleState();
    BattleState(const BattleState&) = delete;
    BattleState& operator=(const BattleState&) = delete;

    // Discards the previous battle's participants and makes the twenty and the bases anew; false
    // (and nothing changes) for a local index outside 0..19.
    bool Start(const BattleStart& start);

    // Participant 0..19 or the bases at 20; null for any other index or before the first start.
    CPlayer* Participant(int index) const;
    // The unit in a participant's slot; null when either index is out of range.
    CUnit* UnitAt(int participant, int slot) const;
    bool InLocalTeam(int participant) const;
    // The client that units and weapons send through; one that sends nothing while none is set.
    CNetClient& Net() const;

    // The weapon-table entry of a weapon type: EN cost or ammunition capacity; 0 outside the table.
    int WeaponTable(int type) const;

    // The start of a frame's update: the frame time, and an empty effect draw list.
    void BeginUpdate(uint32_t now);
    // One frame of every participant's units and of the bases (whose view positions also move).
    void UpdateUnits() const;
    // Only the view positions of every unit, for a view that moved while the model stands still.
    void PlaceUnitsInView() const;
    // The bases, then the searchers of all participants, then all their units, then the searchers
    // again, so that searchers end up above fleets.
    void DrawUnits() const;
    // The sight discs of the local team's participants and of its base.
    void DrawLocalSightCircles() const;
    // Draws every effect on the draw list (after the units).
    void DrawEffects() const;

    bool sightOn = true;
    int localIndex = 0;
    int localTeam = 0;
    int weapon1Type = 0;
    int weapon2Type = 0;
    std::array<std::unique_ptr<CPlayer>, battle::kParticipants> players;
    std::unique_ptr<CPlayerBase> bases;
    CPlayerMe* me = nullptr;
    std::vector<CEffect*> effectDrawList;
    std::string channelName;
    std::array<std::string, battle::kTeams> teamNames;
    int maxEn = 0;
    std::array<int, battle::kWeaponTableSize> weaponTable{};
    bool languageEnglish = false;

    // Milliseconds of the frame clock, set once per frame before the scene's update.
    uint32_t frameTime = 0;
    BattleView view;
    BattleOrders orders;
    BattleCanvas canvas;
    CNetClient* net = nullptr;

    CCriticalSection lock;
};

using BattleLock = std::lock_guard<CCriticalSection>;

// The program's one battle.
BattleState& Battle();

// "%s%s": the participant's name and " fleet" or its Japanese counterpart.
std::string FleetLabel(const std::string& name, bool english);

}  // namespace skarn::client
