/*
 * Joins the battle model to the screen, the sound and the mouse. The constructor builds the
 * graphics and dialogs and then hands the drawing targets to the battle's canvas; the destructor
 * takes them back before it frees them. In each frame Update holds the battle lock, applies queued
 * labels, updates dialogs and units, turns clicks into orders and moves the camera last.
 * UpdateWatchedView is the variant that commands no fleets and leaves locking to its caller.
 */
#include "client/battle/scene_battle.h"

#include <algorithm>

#include "assets/sheet_layout.h"
#include "client/battle/battle_scene_chat.h"
#include "client/battle/battle_scene_field.h"
#include "client/battle/battle_state.h"
#include "client/battle/label_atlas.h"
#include "client/battle/player.h"
#include "client/battle/unit_fleet.h"
#include "client/shell/client_config.h"
#include "client/ui/dlg_chat2.h"
#include "client/ui/dlg_command.h"
#include "client/ui/dlg_division.h"
#include "common/text/text_table.h"
#include "engine/font/font_buffer.h"
#include "engine/font/font_sprite.h"
#include "engine/font/string_cache.h"
#include "engine/graphics/render_states.h"
#include "engine/graphics/texture.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "engine/sprite/sprite.h"

namespace skarn::client {

using engine::CFontBuffer;
using engine::kBlendAlpha;
using engine::kBlendDepthOnly;

namespace {

constexpr char kLogoPicture[] = "img/blogo.bmp";
constexpr char kUnitPicture[] = "img/unit.bmp";
constexpr std::array<const char*, 3> kEffectSoundFiles = {"snd/bomb.wav", "snd/bomb3.wav", "snd/ecm.wav"};
constexpr float kEffectSoundVolume = 70.0f;

constexpr int kCommandDialogX = 520;
constexpr int kCommandDialogY = 294;
constexpr int kChatDialogX = 2;
constexpr int kChatDialogY = 520;
constexpr int kDivisionDialogX = 168;
constexpr int kDivisionDialogY = 228;

constexpr int kChatLogCellHeight = 12;
constexpr int kHudCellHeight = 14;
constexpr int kFleetNameCellHeight = 10;
constexpr int kAtlasSize = 256;
constexpr int kAtlasColumns = 1;

constexpr int kUnitBatchQuads = 800;
constexpr int kMinimapBatchQuads = 400;
// Rectangles of what the local team sees; a frame with more draws them in turns.
constexpr int kSeenRectQuads = 4096;
constexpr int kUntextured = 0;
constexpr int kOneStage = 1;
constexpr Rect kMinimapClip = {SceneBattle::kMinimapLeft, SceneBattle::kMinimapTop, 798, 598};
constexpr int kLogoBatchQuads = 2;

constexpr char kDigitsCharacters[] = "()0123456789";
constexpr int kDigitsSize = 10;
// Every label of 20 participants with all their units on screen at once.
constexpr int kDigitsPerFrame = 6000;
// Room for some 1,400 counts of five characters.
constexpr int kDigitStringsWidth = 1024;
constexpr int kDigitStringsHeight = 512;

constexpr uint32_t kWhite = 0xffffffff;
// Labels of the weapon types 0..5 in the HUD.
constexpr std::array<const char*, 6> kWeaponLabels = {"BEAM", "RAILGUN", "MISSILE", "BOMB", "ECM", "SUPPLY"};

constexpr int kMinimapCentreCells = 25;
constexpr int kWheelNotch = 120;  // the view's side on the minimap at zoom 1, in minimap pixels

template <typename Resource>
void Release(Resource*& resource) {
    if (resource != nullptr) {
        resource->Release();
        resource = nullptr;
    }
}

bool IsDown(const CInput& input, int key) {
    return (input.GetKeyState(key) & CInput::kPressed) != 0;
}

// Where the cursor is: over the battle view (with its point in view pixels) or over the minimap.
struct CursorSpot {
    bool inView;
    bool onMinimap;
    int viewX;
    int viewY;
};

// The view point is filled in even when the cursor is elsewhere and may then be negative or too
// large, so callers test inView first. The far edges are exclusive.
CursorSpot Locate(const CInput& input) {
    const int viewX = input.GetMouseX() - SceneBattle::kViewLeft;
    const int viewY = input.GetMouseY() - SceneBattle::kViewTop;
    const int mapX = input.GetMouseX() - SceneBattle::kMinimapLeft;
    const int mapY = input.GetMouseY() - SceneBattle::kMinimapTop;
    return {viewX >= 0 && viewX < SceneBattle::kViewSize && viewY >= 0 && viewY < SceneBattle::kViewSize,
            mapX >= 0 && mapX < SceneBattle::kMinimapWidth && mapY >= 0 && mapY < SceneBattle::kMinimapHeight,
            viewX, viewY};
}

}  // namespace

SceneBattle::SceneBattle() : Scene(kBattleMusicKey) {
    BattleState& battle = Battle();
    logoTexture_ = CTexture::CreateFromFile(kLogoPicture, skarn::sheet::kColourKey, false);
    battle.view.zoom = 1;
    fieldTexture_ = CTexture::Create(battle_scene::kFieldTextureSize, battle_scene::kFieldTextureSize, true);
    // The grid is painted for one zoom, so the zoom is set before this, and the update methods
    // repaint the texture when it changes.
    battle_scene::PaintFieldGrid(*fieldTexture_, battle.view.zoom);

    // Made before the command dialog, which takes a pointer to it; the destructor frees the two in
    // the opposite order.
    divisionDialog_ = std::make_unique<DlgDivision>(kDivisionDialogX, kDivisionDialogY);
    commandDialog_ =
        std::make_unique<DlgCommand>(kCommandDialogX, kCommandDialogY, divisionDialog_.get(), logoTexture_);
    chatDialog_ = std::make_unique<DlgChat2>(kChatDialogX, kChatDialogY);

    chatLog_ = std::make_unique<LabelAtlas>(kChatLogCellHeight, kAtlasSize, kAtlasColumns);
    hudLabels_ = std::make_unique<LabelAtlas>(kHudCellHeight, kAtlasSize, kAtlasColumns);
    {
        BattleLock guard(battle.lock);
        fogOfWarAtStart_ = battle.sightOn;
        channelCell_ = hudLabels_->Add(battle.channelName.c_str(), kWhite);
        for (int team = 0; team < battle::kTeams; ++team) {
            teamCells_[team] =
                hudLabels_->Add(battle.teamNames[team].c_str(), battle_scene::kChatColours[team]);
        }
        const std::array<int, 2> types = {battle.weapon1Type, battle.weapon2Type};
        for (int w = 0; w < 2; ++w) {
            if (types[w] >= 0 && types[w] < static_cast<int>(kWeaponLabels.size())) {
                weaponCells_[w] = hudLabels_->Add(kWeaponLabels[types[w]], kWhite);
            }
        }
    }

    battle.view.cameraX = 0;
    battle.view.cameraY = 0;
    CreateBattleGraphics();
    follow_ = false;

    logoBatch_ = CSprite::Create(kLogoBatchQuads, kOneStage, kBlendAlpha);
    logoBatch_->SetTexture(logoTexture_, 0);

    if (ReadSoundSetting() != 0) {
        for (size_t k = 0; k < kEffectSoundFiles.size(); ++k) {
            sounds_[k] = CSound::Load(kEffectSoundFiles[k]);
            CSound::PostSetVolume(sounds_[k], kEffectSoundVolume);
        }
    }
    effectSounds_ = std::make_unique<EngineEffectSounds>(sounds_[0], sounds_[1], sounds_[2]);
    {
        // Published only now that the targets exist. The initialiser fills the canvas by position,
        // so its order must match the members of BattleCanvas. The scene stays the owner.
        BattleLock guard(battle.lock);
        battle.canvas = {unitBatch_,        minimapBatch_, &sightMask_,
                         unitLabels_.get(), &shapes_,      effectSounds_.get()};
    }
    sceneSwitchInProgress.store(0, std::memory_order_release);
}

SceneBattle::~SceneBattle() {
    BattleState& battle = Battle();
    {
        // From here on, code that draws under the lock finds the silent canvas and not objects
        // that are about to be freed.
        BattleLock guard(battle.lock);
        battle.canvas = BattleCanvas::Silent();
    }
    // Whatever was loaded goes, even if the setting changed while the battle ran.
    for (CSound*& sound : sounds_) {
        CSound::PostRelease(sound);
        sound = nullptr;
    }
    Release(logoBatch_);
    // The worker takes the battle lock for each pass, so it is stopped without holding it.
    worker_.Stop();
    Release(fieldTexture_);
    Release(logoTexture_);
    chatLog_.reset();
    hudLabels_.reset();
    commandDialog_.reset();
    chatDialog_.reset();
    divisionDialog_.reset();
    ReleaseBattleGraphics();
}

// The order follows the references: the digit strings use digits_, and the unit labels use the
// name atlas and the digit strings. ReleaseBattleGraphics therefore runs the other way round.
void SceneBattle::CreateBattleGraphics() {
    unitTexture_ = CTexture::CreateFromFile(kUnitPicture, skarn::sheet::kColourKey, false);
    unitBatch_ = CSprite::Create(kUnitBatchQuads, kOneStage, kBlendAlpha);
    unitBatch_->SetTexture(unitTexture_, 0);
    minimapBatch_ = CSprite::Create(kMinimapBatchQuads, kOneStage, kBlendAlpha);
    minimapBatch_->SetTexture(unitTexture_, 0);
    minimapBatch_->SetClip(&kMinimapClip);

    sightBatch_ = CSprite::Create(kSeenRectQuads, kUntextured, kBlendDepthOnly);

    fleetNames_ = std::make_unique<LabelAtlas>(kFleetNameCellHeight, kAtlasSize, kAtlasColumns);
    CFontBuffer* characters = CFontBuffer::Create(kDigitsCharacters);
    digits_ = CFontSprite::Create(characters, kDigitsPerFrame, false, skarn::text::kFixedGothicFace.c_str(),
                                  kDigitsSize, false);
    characters->Release();
    digitStrings_ = std::make_unique<CStringCache>(*digits_, kDigitsPerFrame, kDigitStringsWidth,
                                                   kDigitStringsHeight);
    unitLabels_ = std::make_unique<AtlasUnitLabels>(*fleetNames_, *digitStrings_);
}

void SceneBattle::ReleaseBattleGraphics() {
    unitLabels_.reset();
    digitStrings_.reset();
    Release(digits_);
    fleetNames_.reset();
    Release(sightBatch_);
    Release(minimapBatch_);
    Release(unitBatch_);
    Release(unitTexture_);
}

int SceneBattle::CameraX() const {
    return Battle().view.cameraX;
}

int SceneBattle::CameraY() const {
    return Battle().view.cameraY;
}

// The scene is itself the critical section for this queue. A caller on another thread waits only
// for a short push or swap, not for a whole frame under the battle lock.
void SceneBattle::Defer(PendingLabel label) {
    std::lock_guard<CCriticalSection> guard(*this);
    pendingLabels_.push_back(std::move(label));
}

void SceneBattle::ApplyPendingLabels() {
    std::vector<PendingLabel> labels;
    {
        std::lock_guard<CCriticalSection> guard(*this);
        // Swapping empties the queue at once, so the atlas work runs without the section held.
        // Labels are applied in arrival order: a mate added and then removed within one frame ends
        // with cell -1.
        labels.swap(pendingLabels_);
    }
    for (const PendingLabel& label : labels) {
        switch (label.kind) {
            case PendingLabel::kAddMate:
                // The place may still hold a label, so its old cell is given back before the new
                // one is stored.
                hudLabels_->Remove(mateCells_[label.place]);
                mateCells_[label.place] = hudLabels_->Add(label.text.c_str(), label.colour);
                break;
            case PendingLabel::kRemoveMate:
                hudLabels_->Remove(mateCells_[label.place]);
                mateCells_[label.place] = -1;
                break;
            case PendingLabel::kChatLine:
                chatLog_->AddLine(label.text.c_str(), label.colour);
                break;
        }
    }
    unitLabels_->ApplyPending();
}

bool SceneBattle::CursorOverPanel() const {
    for (const UIDialog* panel :
         {static_cast<const UIDialog*>(commandDialog_.get()), static_cast<const UIDialog*>(chatDialog_.get()),
          static_cast<const UIDialog*>(divisionDialog_.get())}) {
        if (panel->visible && panel->ContainsCursor()) {
            return true;
        }
    }
    return false;
}

// Dialogs go before the mouse, so a click uses the command, fleet and zoom chosen in this frame.
// The camera moves last, after the click has been turned into a field point with the camera as it
// was.
void SceneBattle::Update() {
    BattleState& battle = Battle();
    BattleLock guard(battle.lock);
    ApplyPendingLabels();
    battle.BeginUpdate(frameTime.load(std::memory_order_acquire));
    const CInput& input = GameInput();
    battle.view.cursorX = input.GetMouseX();
    battle.view.cursorY = input.GetMouseY();

    commandDialog_->Update();
    chatDialog_->Update();
    if (chatDialog_->ZoomChanged()) {
        battle_scene::PaintFieldGrid(*fieldTexture_, battle.view.zoom);
    }
    divisionDialog_->Update();
    chatDialog_->SetChatFocus(!divisionDialog_->visible);

    const bool overPanel = CursorOverPanel();
    // Set before the mouse is handled, because CommandAt reads it. Shift over a panel, or with
    // input already consumed, counts as released and cannot turn a move into a slide backwards.
    battle.orders.leftShift = !overPanel && !input.IsConsumed() && IsDown(input, CInput::kKeyLeftShift);
    battle.UpdateUnits();
    if (!overPanel) {
        HandleMouse(battle);
    }
    // A release over a panel ends a minimap drag as well.
    if (!IsDown(input, CInput::kMouseLeft)) {
        minimapDragging_ = false;
    }
    MoveCamera(battle);
}

// Takes no lock, so the caller must hold the battle lock. It calls HandleMinimap and not
// HandleMouse, which leaves the fleets alone.
void SceneBattle::UpdateWatchedView(BattleState& battle) {
    ApplyPendingLabels();
    const CInput& input = GameInput();
    battle.view.cursorX = input.GetMouseX();
    battle.view.cursorY = input.GetMouseY();
    // A positive wheel delta lowers the zoom number: 240 over -120 is -2, so zoom 4 becomes 2 if
    // the limits allow it. The division drops fractions, so a delta of 100 changes nothing.
    const int zoom = std::clamp(battle.view.zoom + input.GetWheel() / -kWheelNotch, DlgChat2::kMinZoom,
                                DlgChat2::kMaxZoom);
    if (zoom != battle.view.zoom) {
        battle.view.zoom = zoom;
        battle_scene::PaintFieldGrid(*fieldTexture_, zoom);
    }
    HandleMinimap(battle);
    if (!IsDown(input, CInput::kMouseLeft)) {
        minimapDragging_ = false;
    }
    MoveCamera(battle);
    // Comes after the camera has moved, so units are placed with this frame's view.
    battle.PlaceUnitsInView();
}

// Does nothing in a battle that began without fog. Switching fog on starts the worker; switching
// it off clears the flag but does not stop the worker here, which the destructor does.
void SceneBattle::SetFogOfWar(BattleState& battle, bool on) {
    if (!fogOfWarAtStart_) {
        return;
    }
    battle.sightOn = on;
    if (on) {
        worker_.Start(battle);
    }
}

// The selection is kept twice, in the dialog that clicks read and in the battle's orders, so both
// are written together. A number outside the fleets leaves both as they are.
void SceneBattle::SelectFleet(BattleState& battle, int fleet) {
    if (fleet >= 0 && fleet < battle::kFleets) {
        commandDialog_->selectedFleet = fleet;
        battle.orders.selectedFleet = fleet;
    }
}

void SceneBattle::ForgetShownBattle() {
    {
        // The queue is emptied first; otherwise the next update would show labels of the battle
        // being dropped.
        std::lock_guard<CCriticalSection> guard(*this);
        pendingLabels_.clear();
    }
    for (int& cell : mateCells_) {
        hudLabels_->Remove(cell);
        cell = -1;
    }
    chatLog_ = std::make_unique<LabelAtlas>(kChatLogCellHeight, kAtlasSize, kAtlasColumns);
    for (int fleet = 0; fleet < DlgCommand::kFleets; ++fleet) {
        commandDialog_->SetFleetAvailable(fleet, fleet == 0);
    }
    follow_ = false;
}

void SceneBattle::HandleMouse(BattleState& battle) {
    const CInput& input = GameInput();
    const CursorSpot spot = Locate(input);
    // Only a point under the cursor in the view is commanded: a click on the minimap or the HUD never
    // moves a fleet.
    if (input.Check(CInput::kMouseLeft, CInput::kPressed) && spot.inView) {
        // One click goes two ways: first to units under the cursor, then as a field point to
        // CommandAt. A weapon mode can act in both calls, while a move mode does nothing in the
        // first.
        TargetUnderCursor(battle);
        // Zoom is field units per view pixel: view pixel 100 at zoom 2 with the camera at 1000 is
        // field point 1200.
        const int fieldX = spot.viewX * battle.view.zoom + battle.view.cameraX;
        const int fieldY = spot.viewY * battle.view.zoom + battle.view.cameraY;
        if (battle.me != nullptr && fieldX >= 0 && fieldX < kFieldWidth && fieldY >= 0 && fieldY < kFieldHeight) {
            battle.me->CommandAt(commandDialog_->SelectedCommand(), commandDialog_->SelectedFleet(), fieldX,
                                 fieldY);
        }
    }
    HandleMinimap(battle);
}

void SceneBattle::HandleMinimap(BattleState& battle) {
    const CInput& input = GameInput();
    const CursorSpot spot = Locate(input);
    const int zoom = battle.view.zoom;
    if (input.Check(CInput::kMouseLeft, CInput::kPressed) && spot.onMinimap) {
        // Following must stop, or MoveCamera would put the camera back on the fleet in the same
        // frame.
        follow_ = false;
        minimapDragging_ = true;
    }
    if (input.Check(CInput::kMouseLeft, CInput::kHeld) && minimapDragging_) {
        // Half the view is taken off to centre it on the cursor. At zoom 2 that is 2 * 25 / 2 = 25
        // minimap pixels, so a cursor 100 pixels from the left edge gives 75 times the scale.
        battle.view.cameraX = (input.GetMouseX() - zoom * kMinimapCentreCells / 2 - kMinimapLeft) * kMinimapScale;
        battle.view.cameraY = (input.GetMouseY() - zoom * kMinimapCentreCells / 2 - kMinimapTop) * kMinimapScale;
    }
    if (input.Check(CInput::kMouseRight, CInput::kPressed) && (spot.inView || spot.onMinimap)) {
        follow_ = true;
    }
}

// Goes through the participants in index order, the owner of the bases included, and asks each for
// one slot. A hit outside the local team ends the search; one inside it does not.
void SceneBattle::TargetUnderCursor(BattleState& battle) {
    if (battle.me == nullptr) {
        return;
    }
    const int selectedFleet = commandDialog_->SelectedFleet();
    for (int i = 0; i < battle::kParticipantTable; ++i) {
        CPlayer* participant = battle.Participant(i);
        if (participant == nullptr) {
            continue;
        }
        const int slot = participant->HitTest();
        if (slot < 0 || (i == battle.localIndex && slot == selectedFleet) ||
            (i == battle::kBasesOwner && slot == battle.localTeam)) {
            continue;
        }
        battle.me->TargetUnit(commandDialog_->SelectedCommand(), selectedFleet, i, slot);
        // After a hit on a team mate the loop jumps to the end of the team: with five places per
        // team and local team 1, i becomes 9 and the next pass looks at 10.
        if (!battle.InLocalTeam(i)) {
            return;
        }
        // One target among the local team: go on with the next team.
        i = (battle.localTeam + 1) * battle::kPlacesPerTeam - 1;
    }
}

// Its limits also catch what a minimap drag or a zoom change has set. When the followed fleet no
// longer exists, the camera stays where it was.
void SceneBattle::MoveCamera(BattleState& battle) {
    BattleView& view = battle.view;
    if (follow_ && battle.me != nullptr) {
        if (const CUnitFleetMe* fleet = battle.me->Fleet(commandDialog_->SelectedFleet());
            fleet != nullptr && fleet->exists) {
            view.cameraX = fleet->x - battle::kViewCentre * view.zoom;
            view.cameraY = fleet->y - battle::kViewCentre * view.zoom;
        }
    }
    view.cameraX = std::max(view.cameraX, 0);
    view.cameraY = std::max(view.cameraY, 0);
    // A larger zoom shows more of the field, so the furthest camera position shrinks with it. This
    // limit comes last and would win if the view were wider than the field.
    view.cameraX = std::min(view.cameraX, kFieldWidth - kViewSize * view.zoom);
    view.cameraY = std::min(view.cameraY, kFieldHeight - kViewSize * view.zoom);
}

}  // namespace skarn::client
