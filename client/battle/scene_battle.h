#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/battle/battle_canvas_engine.h"
#include "client/battle/battle_constants.h"
#include "client/battle/sight_mask.h"
#include "client/battle/sighting.h"
#include "client/shell/scene.h"
#include "common/protocol/messages.h"
#include "common/thread/critical_section.h"

namespace skarn::engine {
class CFontSprite;
class CStringCache;
class CSound;
class CSprite;
class CTexture;
}  // namespace skarn::engine

namespace skarn::client {

using engine::CSprite;
using engine::CTexture;

class BattleState;
class DlgChat2;
class DlgCommand;
class DlgDivision;
class LabelAtlas;

// The battle: loads the battle's pictures and sounds, owns the battle panels, applies the server's
// battle messages to the battle model, turns clicks into the local player's orders, moves the view,
// runs the sighting worker, and draws the field, the units, the fog of war, the minimap and the HUD.
// The scene lock guards the label changes that the network thread leaves for the main thread.
// Playback derives from it: the same model and drawing, fed from a recording.
class SceneBattle : public Scene, public CCriticalSection {
public:
    // Screen layout.
    static constexpr int kViewLeft = 2;
    static constexpr int kViewTop = 2;
    static constexpr int kViewSize = 512;
    static constexpr int kMinimapLeft = 638;
    static constexpr int kMinimapTop = 294;
    static constexpr int kMinimapWidth = 160;
    static constexpr int kMinimapHeight = 304;
    static constexpr int kMinimapScale = 20;
    static constexpr int kFieldWidth = 3200;
    static constexpr int kFieldHeight = 6080;
    static constexpr int kMateCells = battle::kPlacesPerTeam;

    SceneBattle();
    ~SceneBattle() override;

    void Update() override;
    void Draw() override;
    void Receive(const uint8_t* message, size_t length) override;
    // Applies one battle message to the model; the own departure is the caller's to act on.
    void ApplyBattleMessage(const uint8_t* message, size_t length);
    // The server's battle messages, applied to the battle model under its lock.
    void On(const skarn::protocol::MemberInfo& info, BattleState& battle);
    void On(const skarn::protocol::MemberLeft& left, BattleState& battle);
    void On(const skarn::protocol::KeepAlive& keepAlive, BattleState& battle);
    void On(const skarn::protocol::UnitSnapshot& snapshot, BattleState& battle);
    void On(const skarn::protocol::ChatLine& line, BattleState& battle);
    void On(const skarn::protocol::UnitCount& count, BattleState& battle);
    void On(const skarn::protocol::UnitCreated& created, BattleState& battle);
    void On(const skarn::protocol::Effect& effect, BattleState& battle);
    void On(const skarn::protocol::Course& course, BattleState& battle);
    void On(const skarn::protocol::SupplyGrant& grant, BattleState& battle);

    int CameraX() const;
    int CameraY() const;
    bool Following() const { return follow_; }
    bool SightWorkerRunning() const { return worker_.Running(); }
    DlgCommand& CommandDialog() const { return *commandDialog_; }
    DlgChat2& ChatDialog() const { return *chatDialog_; }
    DlgDivision& DivisionDialog() const { return *divisionDialog_; }
    const LabelAtlas& ChatLog() const { return *chatLog_; }
    const LabelAtlas& HudLabels() const { return *hudLabels_; }
    int ChannelCell() const { return channelCell_; }
    int TeamCell(int team) const { return teamCells_[team]; }
    int MateCell(int place) const { return mateCells_[place]; }
    int WeaponCell(int w) const { return weaponCells_[w]; }
    const CTexture& FieldTexture() const { return *fieldTexture_; }

protected:
    // The frame of a battle that is only watched: labels, the view's zoom, the minimap and the camera
    // take input; no panel and no field click does. The caller holds the battle lock and has moved the
    // model on.
    void UpdateWatchedView(BattleState& battle);
    void SetFollowing(bool follow) { follow_ = follow; }
    // Whether the sighting hides the other teams' fleets: only a player who had the fog can have it
    // again.
    void SetFogOfWar(BattleState& battle, bool on);
    void SelectFleet(BattleState& battle, int fleet);
    // The battle starts over: the chat log, the mates' labels and the fleet buttons go back to how a
    // new battle scene shows them.
    void ForgetShownBattle();

private:
    // A label change made on the network thread, rendered by the main thread.
    struct PendingLabel {
        enum Kind { kAddMate, kRemoveMate, kChatLine } kind;
        int place;
        std::string text;
        uint32_t colour;
    };

    void CreateBattleGraphics();
    void ReleaseBattleGraphics();
    void ApplyPendingLabels();
    bool CursorOverPanel() const;
    void HandleMouse(BattleState& battle);
    // Minimap drags move the camera; a right click in the view or on the minimap follows again.
    void HandleMinimap(BattleState& battle);
    void TargetUnderCursor(BattleState& battle);
    void MoveCamera(BattleState& battle);

    void DrawField(float depth, uint32_t colour) const;
    void DrawFogOfWar(BattleState& battle);
    void DrawHud(BattleState& battle);
    void DrawTeams(BattleState& battle);
    void DrawWeaponBox(BattleState& battle);
    void DrawFrames(BattleState& battle);

    void Defer(PendingLabel label);

    // Fields in the order the battle builds them.
    CSprite* logoBatch_ = nullptr;
    std::unique_ptr<DlgCommand> commandDialog_;
    std::unique_ptr<DlgChat2> chatDialog_;
    std::unique_ptr<DlgDivision> divisionDialog_;
    std::unique_ptr<LabelAtlas> chatLog_;
    std::unique_ptr<LabelAtlas> hudLabels_;
    int channelCell_ = -1;
    std::array<int, battle::kTeams> teamCells_{-1, -1, -1, -1};
    std::array<int, kMateCells> mateCells_{-1, -1, -1, -1, -1};
    std::array<int, 2> weaponCells_{-1, -1};
    bool follow_ = false;
    bool minimapDragging_ = false;
    bool fogOfWarAtStart_ = true;
    SightingWorker worker_;

    // The battle's graphics and sounds.
    CTexture* fieldTexture_ = nullptr;
    CTexture* logoTexture_ = nullptr;
    CTexture* unitTexture_ = nullptr;
    CSprite* unitBatch_ = nullptr;
    CSprite* minimapBatch_ = nullptr;
    SightMask sightMask_{kViewLeft, kViewTop};
    CSprite* sightBatch_ = nullptr;
    std::unique_ptr<LabelAtlas> fleetNames_;
    CFontSprite* digits_ = nullptr;
    // The ship counts under units, drawn from the digits as whole strings.
    std::unique_ptr<engine::CStringCache> digitStrings_;
    std::array<CSound*, 3> sounds_{};
    std::unique_ptr<AtlasUnitLabels> unitLabels_;
    PrimitiveShapePainter shapes_;
    std::unique_ptr<EngineEffectSounds> effectSounds_;

    std::vector<PendingLabel> pendingLabels_;  // under the scene lock
};

}  // namespace skarn::client
