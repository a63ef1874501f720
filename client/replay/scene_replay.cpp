/*
 * Hands a loaded replay over to the scene switch and runs it as a battle scene. OpenReplay loads a
 * file and passes it to PlayReplay, which puts it into a locked slot and requests the replay
 * scene; the factory then empties the slot, starts the battle model and builds the scene. From
 * there Update reads keys and mouse and advances the playback, which works on the model through
 * the scene's sink methods.
 */
#include "client/replay/scene_replay.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "client/battle/battle_state.h"
#include "client/replay/replay_texts.h"
#include "common/protocol/messages.h"
#include "engine/app/application.h"
#include "engine/input/input.h"

namespace skarn::client {

namespace replay {

namespace {

namespace protocol = skarn::protocol;

// The replay the next SceneReplay plays, set just before the switch to it.
struct ChosenReplay {
    // Guards the two fields below, so that a replay is taken together with its own leaveProgram.
    std::mutex lock;
    std::unique_ptr<LoadedReplay> replay;
    bool leaveProgram = false;
};

ChosenReplay& Chosen() {
    static ChosenReplay chosen;
    return chosen;
}

}  // namespace

Scene* CreateChosenReplayScene() {
    ChosenReplay& chosen = Chosen();
    std::unique_ptr<LoadedReplay> replay;
    bool leaveProgram = false;
    {
        std::lock_guard guard(chosen.lock);
        // The move leaves the slot null, so a second call without another PlayReplay in between
        // returns null.
        replay = std::move(chosen.replay);
        leaveProgram = chosen.leaveProgram;
    }
    if (replay == nullptr) {
        return nullptr;
    }
    // The model has to be started before the scene is built, because the constructor already
    // restarts the playback on it.
    Battle().Start(StartOf(replay->parsed.header, text::IsEnglish()));
    return new SceneReplay(std::move(*replay), leaveProgram);
}

SceneReplay::SceneReplay(LoadedReplay replay, bool leaveProgram)
    : playback_(std::move(replay.parsed), *this, text::IsEnglish()), leaveProgram_(leaveProgram) {
    lastFrame_ = frameTime.load(std::memory_order_acquire);
    // Done in the body, when fogShown_ has its initial value: BattleRestarted reads it, and it is
    // declared after playback_.
    playback_.Restart(Battle());
}

SceneReplay::~SceneReplay() = default;

void SceneReplay::BattleRestarted() {
    ForgetShownBattle();
    // A new start takes the sighting from the team names; the viewer's choice stays.
    ShowFog(fogShown_);
}

void SceneReplay::ApplyReceived(const uint8_t* message, size_t length) {
    // Live, the own departure ends the scene before it reaches the model; the replay ends on the frame
    // before it in the same way.
    if (message[0] == protocol::MemberLeft::kOpcode) {
        // A departure that does not decode, or that names another member, goes on to the model
        // like other messages.
        const auto left = protocol::Decode<protocol::MemberLeft>(protocol::ByteSpan(message, length));
        if (left && left->index == Battle().localIndex) {
            return;
        }
    }
    ApplyBattleMessage(message, length);
}

void SceneReplay::FleetSelected(int fleet) {
    SelectFleet(Battle(), fleet);
}

// Update gets here through HandleKeys while it already holds the battle lock, so that lock has to
// admit the same thread a second time.
void SceneReplay::ShowFog(bool on) {
    BattleState& battle = Battle();
    BattleLock guard(battle.lock);
    fogShown_ = on;
    SetFogOfWar(battle, on);
}

void SceneReplay::Update() {
    BattleState& battle = Battle();
    BattleLock guard(battle.lock);
    const uint32_t now = frameTime.load(std::memory_order_acquire);
    // The unsigned difference stays right when the clock wraps. After a stall of 3000 milliseconds
    // the replay moves on by 250; since lastFrame_ still takes the full time, the other 2750 are
    // dropped, not caught up later.
    const uint32_t elapsed = std::min(now - lastFrame_, kMaxFrameMilliseconds);
    lastFrame_ = now;
    HandleKeys(battle);
    HandleClick(battle);
    // Comes after the input, so that a pause, a new speed or a seek already counts in this frame.
    playback_.Advance(battle, elapsed);
    UpdateWatchedView(battle);
}

void SceneReplay::HandleKeys(BattleState& battle) {
    const CInput& input = GameInput();
    const int key = input.GetLastKey();
    const int step = kArrowStep * battle.view.zoom;
    switch (key) {
        case kKeyEscape:
            Leave();
            return;
        case kKeySpace:
            // A running replay is paused and a paused one resumes, but once the replay has ended
            // the second operand keeps the argument true, so Space cannot resume it there.
            playback_.SetPaused(!playback_.Paused() || playback_.Ended());
            return;
        case kKeyFollow:
            SetFollowing(true);
            return;
        case kKeyFog:
            ShowFog(!fogShown_);
            return;
        case kKeyLeft:
        case kKeyRight:
            SetFollowing(false);
            battle.view.cameraX += key == kKeyLeft ? -step : step;
            return;
        case kKeyUp:
        case kKeyDown:
            SetFollowing(false);
            battle.view.cameraY += key == kKeyUp ? -step : step;
            return;
        default:
            break;
    }
    // Digit keys map onto the speed table from '1' as index 0, so '3' picks index 2. The upper
    // bound follows the table's size, and digits past it do nothing.
    if (key >= kKeyFirstSpeed && key < kKeyFirstSpeed + static_cast<int>(kSpeedPercents.size())) {
        playback_.SetSpeedIndex(key - kKeyFirstSpeed);
    }
}

void SceneReplay::HandleClick(BattleState& battle) {
    const CInput& input = GameInput();
    if (!input.Check(CInput::kMouseLeft, CInput::kPressed)) {
        return;
    }
    const OverlayAction action =
        PlaybackOverlay::ActionAt(input.GetMouseX(), input.GetMouseY(), playback_.Length());
    switch (action.kind) {
        case OverlayAction::kSpeed:
            playback_.SetSpeedIndex(action.speedIndex);
            break;
        case OverlayAction::kPause:
            playback_.SetPaused(!playback_.Paused());
            break;
        case OverlayAction::kSeek:
            playback_.SeekTo(battle, action.time);
            break;
        case OverlayAction::kNone:
            break;
    }
}

void SceneReplay::Draw() {
    SceneBattle::Draw();
    BattleLock guard(Battle().lock);
    overlay_.Draw(playback_, fogShown_);
}

void SceneReplay::Leave() {
    if (leaveProgram_) {
        engine::CApplication::Quit();
    } else {
        pendingSceneId.store(kSceneTitle, std::memory_order_release);
    }
}

void PlayReplay(LoadedReplay replay, bool leaveProgram) {
    ChosenReplay& chosen = Chosen();
    {
        std::lock_guard guard(chosen.lock);
        chosen.replay = std::make_unique<LoadedReplay>(std::move(replay));
        chosen.leaveProgram = leaveProgram;
    }
    // Stored after the slot is filled: whoever reads this id with acquire order finds the replay
    // already in place.
    pendingSceneId.store(kSceneReplay, std::memory_order_release);
}

bool OpenReplay(const std::string& path, bool leaveProgram) {
    LoadedReplay replay = LoadReplay(path);
    if (replay.parsed.fault != Fault::kNone) {
        const std::string message = FaultMessage(replay, text::CurrentLanguage());
        std::fprintf(stderr, "replay: %s: %s\n", path.c_str(),
                     FaultText(replay.parsed, text::Language::kEnglish).c_str());
        engine::CApplication::ShowMessage(engine::MessageBoxStyle::kOk, text::kReplayCaption.c_str(), "%s",
                                          message.c_str());
        if (Refused(replay.parsed.fault)) {
            return false;
        }
    }
    PlayReplay(std::move(replay), leaveProgram);
    return true;
}

}  // namespace replay

}  // namespace skarn::client
