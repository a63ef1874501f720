/*
 * Draws one battle frame from the model, from the back to the front. The field, the units and the
 * effects are clipped to the battle view, the fog of war then covers what is not seen, and the
 * minimap, the HUD, the chat log, the panels and the frames follow over the whole window. Batches
 * are reset before the model's drawing calls and rendered after them, so what is rendered later
 * lies on top. DrawHud opens the label atlas and the HUD font that DrawTeams adds to, so DrawTeams
 * depends on being called between their start and their end.
 */
#include <algorithm>

#include "assets/sheet_layout.h"
#include "client/battle/battle_scene_field.h"
#include "client/battle/battle_state.h"
#include "client/battle/label_atlas.h"
#include "client/battle/player.h"
#include "client/battle/scene_battle.h"
#include "client/battle/unit_fleet.h"
#include "client/battle/weapon.h"
#include "client/ui/dlg_chat2.h"
#include "client/ui/dlg_command.h"
#include "client/ui/dlg_division.h"
#include "engine/font/font_sprite.h"
#include "engine/font/string_cache.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitive.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"

namespace skarn::client {

using engine::CGraphics;
using engine::CPrimitive;
namespace RenderState = engine::RenderState;
namespace TextureAddress = engine::TextureAddress;
namespace TextureStageState = engine::TextureStageState;
using engine::kBlendAlpha;
using engine::kBlendOpaque;

namespace {

constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kFogColour = 0xff505050;
constexpr uint32_t kFrameColour = 0xffc0c0c0;
constexpr float kFlat = 0.0f;
constexpr Rect kWindow = {0, 0, 800, 600};
constexpr Rect kView = {SceneBattle::kViewLeft, SceneBattle::kViewTop,
                        SceneBattle::kViewLeft + SceneBattle::kViewSize,
                        SceneBattle::kViewTop + SceneBattle::kViewSize};

// Each box is drawn as its rectangle and the one inset by a pixel.
constexpr std::array<Rect, 6> kBoxes = {{
    {0, 0, 515, 515},      // battle view
    {518, 0, 799, 123},    // own fleet
    {518, 126, 799, 289},  // teams
    {518, 292, 633, 599},  // weapons
    {636, 292, 799, 599},  // minimap
    {0, 518, 515, 599},    // chat
}};

// HUD positions.
constexpr int kOwnLabelX = 536;
constexpr int kOwnLabelY = 18;
constexpr int kHudTextX = 544;
constexpr int kShipsY = 38;
constexpr int kBuildY = 58;
constexpr int kEnY = 78;
constexpr Rect kGauge = {616, 79, 744, 91};
// Has to match the width of kGauge, 744 - 616, because DrawHud uses this number both to scale the
// EN and to cut the fill.
constexpr int kGaugeWidth = 128;
constexpr std::array<int, 2> kWeaponLabelX = {545, 660};
constexpr int kWeaponLabelY = 98;
constexpr int kTeamTop = 144;
constexpr int kTeamLine = 16;
constexpr int kTeamNameX = 536;
constexpr int kTeamCountX = 686;
constexpr int kMateLabelX = 552;
constexpr int kMateShipsX = 708;
constexpr int kShotsX = 602;
constexpr int kShotsTop = 332;
constexpr int kShotsLine = 24;
constexpr int kSearchersY = 408;
constexpr int kChatLogX = 18;
constexpr int kChatLogY = 18;
constexpr int kMinimapViewCells = 25;

constexpr Rect ToRect(const skarn::sheet::SheetRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

void SceneBattle::DrawField(float depth, uint32_t colour) const {
    const BattleView& view = Battle().view;
    // The remainder keeps the source origin within one grid spacing, and the division by zoom
    // turns field units into texels: with a zoom of 2, a remainder of 10 starts the source at
    // texel 5. The source is as large as the view, so one texel fills one pixel at every zoom.
    const int left = view.cameraX % battle_scene::kGridSpacing / view.zoom;
    const int top = view.cameraY % battle_scene::kGridSpacing / view.zoom;
    fieldTexture_->Draw(kView, depth, Rect{left, top, left + kViewSize, top + kViewSize}, colour,
                        kBlendOpaque);
}

void SceneBattle::Draw() {
    BattleState& battle = Battle();
    // Held for the whole frame, so that no message is applied to the model between two passes. The
    // scene lock at the end is taken inside it, and code that needs both has to keep that order,
    // or two threads could wait for each other.
    BattleLock guard(battle.lock);
    CGraphics::SetViewport(kWindow);
    CGraphics::ClearTarget(kBlack);
    CGraphics::SetRenderState(RenderState::kAlphaBlendEnable, 1);
    CGraphics::SetViewport(kView);
    // The field scrolls by wrapping its texture around.
    CGraphics::SetTextureStageState(0, TextureStageState::kAddressU, TextureAddress::kWrap);
    CGraphics::SetTextureStageState(0, TextureStageState::kAddressV, TextureAddress::kWrap);
    DrawField(kFlat, kWhite);

    // The minimap batch is emptied here with the others but rendered only after the viewport is
    // the whole window again: the minimap starts at x 638, right of the view, and would be clipped
    // away.
    unitBatch_->Reset();
    minimapBatch_->Reset();
    fleetNames_->Begin();
    digitStrings_->Reset();
    battle.DrawUnits();
    unitBatch_->Render();
    fleetNames_->End();
    digitStrings_->Render();

    CPrimitive::Begin(kBlendAlpha);
    battle.DrawEffects();
    CPrimitive::End();

    // The fog paints the darkened field over the pixels that are not seen, so it has to come after
    // the units and effects it hides and before the HUD, which it must leave alone.
    if (battle.sightOn) {
        DrawFogOfWar(battle);
    }

    CGraphics::SetViewport(kWindow);
    minimapBatch_->Render();
    DrawHud(battle);

    chatLog_->Begin();
    chatLog_->DrawLastLines(kChatLogX, kChatLogY, kFlat, chatDialog_->ChatLineCount());
    chatLog_->End();
    divisionDialog_->Draw();
    DrawFrames(battle);
    // Taken this late, the scene lock is held for the chat dialog alone.
    std::lock_guard<CCriticalSection> sceneGuard(*this);
    chatDialog_->Draw();
}

void SceneBattle::DrawFogOfWar(BattleState& battle) {
    // What the discs see writes only depth; the darkened field then covers the rest.
    sightMask_.Clear();
    // Discs only add pixels to the mask. Without the Clear above, everything seen in earlier
    // frames would stay seen.
    battle.DrawLocalSightCircles();
    CGraphics::SetRenderState(RenderState::kDepthEnable, 1);
    CGraphics::SetRenderState(RenderState::kDepthWriteEnable, 1);
    // The alpha test is off for the rectangles, the field and what follows, as it was for the discs'
    // picture once they were stamped.
    CGraphics::SetRenderState(RenderState::kAlphaTestEnable, 0);
    CGraphics::SetTexture(nullptr, 0);
    sightBatch_->Reset();
    sightMask_.ForEachSeenRect([this](const Rect& seen) {
        // A rectangle takes two triangles. When they no longer fit, the batch is rendered and
        // started again, so the number of rectangles has no limit: with room for 400 triangles,
        // the 201st rectangle triggers the first flush. The Render after the loop draws the
        // remainder.
        if (sightBatch_->GetTriangleCount() + 2 > sightBatch_->GetCapacity()) {
            sightBatch_->Render();
            sightBatch_->Reset();
        }
        sightBatch_->DrawRect(seen, battle::kSightDepth, nullptr, kWhite, 0);
    });
    sightBatch_->Render();
    // The field is tested against the stamped depth but writes none itself. It gets the same
    // source rectangle as the bright field in Draw, so the picture runs on unbroken across the
    // edge of the fog.
    CGraphics::SetRenderState(RenderState::kDepthWriteEnable, 0);
    DrawField(battle::kSightDepth, kFogColour);
    CGraphics::SetRenderState(RenderState::kDepthEnable, 0);
}

void SceneBattle::DrawHud(BattleState& battle) {
    CPlayerMe* me = battle.me;
    // Without a local player neither the HUD nor the command dialog is drawn. The return also
    // protects DrawWeaponBox, which uses battle.me without a check of its own.
    if (me == nullptr) {
        return;
    }
    const CUnitFleetMe* fleet = me->Fleet(commandDialog_->SelectedFleet());
    const int en = fleet != nullptr ? fleet->en : 0;
    hudLabels_->Begin();
    // Without the HUD font the numbers are left out, while the labels, the gauge and the command
    // dialog still appear.
    if (hudFont != nullptr) {
        hudFont->Reset();
    }
    // Participant indices run through the teams one after another, so the remainder is the place
    // within the team: with five places to a team, index 7 is place 2.
    hudLabels_->DrawLabel(kOwnLabelX, kOwnLabelY, kFlat, mateCells_[battle.localIndex % kMateCells],
                          LabelAtlas::kAlignLeft);
    if (hudFont != nullptr) {
        hudFont->DrawStringf(kHudTextX, kShipsY, kFlat, kWhite, "SHIP : %5d", me->TotalShips());
        hudFont->DrawStringf(kHudTextX, kBuildY, kFlat, kWhite, "ATK:%3d  DEF:%3d  SPD:%3d", me->atk, me->def,
                             me->spd);
        hudFont->DrawStringf(kHudTextX, kEnY, kFlat, kWhite, "EN: %3d", en);
    }
    // A channel without EN shows an empty gauge rather than dividing by zero.
    const int gauge = battle.maxEn > 0 ? std::clamp(en * kGaugeWidth / battle.maxEn, 0, kGaugeWidth) : 0;
    logoBatch_->Reset();
    const Rect frameSource = ToRect(skarn::sheet::logo::kGaugeFrame);
    const skarn::sheet::SheetRect fill = skarn::sheet::logo::kGaugeFill;
    // Source and destination are cut to the same width, so the fill is uncovered rather than
    // squeezed. With a maximum of 200, an EN of 50 gives 50 * 128 / 200 = 32 pixels, and an EN
    // above the maximum stops at 128.
    const Rect fillSource = {fill.left, fill.top, fill.left + gauge, fill.bottom};
    logoBatch_->DrawRect(kGauge, kFlat, &frameSource, kWhite, 1);
    logoBatch_->DrawRect({kGauge.left, kGauge.top, kGauge.left + gauge, kGauge.bottom}, kFlat, &fillSource,
                         kWhite, 1);
    logoBatch_->Render();
    for (int w = 0; w < 2; ++w) {
        hudLabels_->DrawLabel(kWeaponLabelX[w], kWeaponLabelY, kFlat, weaponCells_[w],
                              LabelAtlas::kAlignLeft);
    }
    DrawTeams(battle);
    if (hudFont != nullptr) {
        hudFont->Render();
    }
    hudLabels_->End();

    commandDialog_->Draw();
    DrawWeaponBox(battle);
}

void SceneBattle::DrawTeams(BattleState& battle) {
    // Runs on across the teams, and a team without a name label takes no line. With five places to
    // a team and the local team first, its name stands at y 144, its mates at 160 to 208 and the
    // next team at 224.
    int line = 0;
    for (int team = 0; team < battle::kTeams; ++team) {
        if (teamCells_[team] < 0) {
            continue;
        }
        int present = 0;
        int withShips = 0;
        for (int place = 0; place < battle::kPlacesPerTeam; ++place) {
            const CPlayer* member = battle.Participant(team * battle::kPlacesPerTeam + place);
            if (member != nullptr && member->active) {
                ++present;
                // A member whose ships are all gone still counts as present: five members, two of
                // them without ships, read ": 3/ 5".
                withShips += member->TotalShips() != 0 ? 1 : 0;
            }
        }
        const int y = kTeamTop + kTeamLine * line++;
        hudLabels_->DrawLabel(kTeamNameX, y, kFlat, teamCells_[team], LabelAtlas::kAlignLeft);
        if (hudFont != nullptr) {
            hudFont->DrawStringf(kTeamCountX, y, kFlat, kWhite, ": %d/ %d", withShips, present);
        }
        if (team != battle.localTeam) {
            continue;
        }
        for (int place = 0; place < battle::kPlacesPerTeam; ++place) {
            const int index = team * battle::kPlacesPerTeam + place;
            if (index == battle.localIndex) {
                continue;
            }
            // The line is taken before the mate is looked up, so an empty place leaves a gap and
            // the lines below stay put when a mate comes or goes. The local player's own place
            // takes no line.
            const int mateY = kTeamTop + kTeamLine * line++;
            const CPlayer* mate = battle.Participant(index);
            if (mate == nullptr || !mate->active) {
                continue;
            }
            hudLabels_->DrawLabel(kMateLabelX, mateY, kFlat, mateCells_[place], LabelAtlas::kAlignLeft);
            if (hudFont != nullptr) {
                hudFont->DrawStringf(kMateShipsX, mateY, kFlat, kWhite, ": %5d", mate->TotalShips());
            }
        }
    }
}

void SceneBattle::DrawWeaponBox(BattleState& battle) {
    if (hudFont == nullptr) {
        return;
    }
    // DrawHud has already rendered its own text, so the font can be started afresh for the numbers
    // drawn after the command dialog.
    hudFont->Reset();
    if (const CUnitFleetMe* fleet = battle.me->Fleet(commandDialog_->SelectedFleet())) {
        // Each weapon keeps its line, y 332 or 356, and a slot without a weapon leaves it blank.
        for (int w = 0; w < 2; ++w) {
            if (const CWeapon* weapon = fleet->Weapon(w)) {
                hudFont->DrawPlainString(kShotsX, kShotsTop + kShotsLine * w, kFlat, kWhite,
                                         ShotsLeftText(weapon->ShotsLeft()));
            }
        }
    }
    // The searchers are counted for the player, not the fleet, so the number shows even when no
    // fleet is found.
    hudFont->DrawStringf(kShotsX, kSearchersY, kFlat, kWhite, "%2d", battle.me->FreeSearchers());
    hudFont->Render();
}

void SceneBattle::DrawFrames(BattleState& battle) {
    // Blending is off for the solid frame lines only and is switched on again at the end, before
    // Draw goes on to the chat dialog.
    CGraphics::SetRenderState(RenderState::kAlphaBlendEnable, 0);
    CGraphics::SetRenderState(RenderState::kAlphaTestEnable, 0);
    CPrimitive::Begin(kBlendOpaque);
    for (const Rect& box : kBoxes) {
        CPrimitive::Box(box, kFrameColour);
        CPrimitive::Box({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kFrameColour);
    }
    const BattleView& view = battle.view;
    // Twenty field units make one minimap pixel: a camera at x 1000 puts the left edge at 50 + 638
    // = 688.
    const int left = view.cameraX / kMinimapScale + kMinimapLeft;
    const int top = view.cameraY / kMinimapScale + kMinimapTop;
    // The view spans 512 * zoom field units, or 25.6 * zoom minimap pixels. Whole numbers come
    // close to that: 25 for a zoom of 1, 51 for 2 and 102 for 4.
    const int side = view.zoom * kMinimapViewCells + view.zoom / 2;
    CPrimitive::Box({left, top, left + side, top + side}, kWhite);
    CPrimitive::End();
    CGraphics::SetRenderState(RenderState::kAlphaBlendEnable, 1);
}

}  // namespace skarn::client
