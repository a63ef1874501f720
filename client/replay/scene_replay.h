#pragma once

#include <cstdint>
#include <string>

#include "client/battle/scene_battle.h"
#include "client/replay/playback.h"
#include "client/replay/playback_overlay.h"
#include "client/replay/replay_file.h"

namespace skarn::client {

namespace replay {

// The battle scene on a recording: the recorded received messages drive the model at their times,
// nothing is sent, the camera is free and the playback controls sit over the view. Escape leaves, to
// the title or, for a replay named on the command line, out of the program.
class SceneReplay final : public SceneBattle, private PlaybackSink {
public:
    // Virtual keys the playback reads.
    static constexpr int kKeyEscape = 0x1B;
    static constexpr int kKeySpace = 0x20;
    static constexpr int kKeyLeft = 0x25;
    static constexpr int kKeyUp = 0x26;
    static constexpr int kKeyRight = 0x27;
    static constexpr int kKeyDown = 0x28;
    static constexpr int kKeyFirstSpeed = '1';
    static constexpr int kKeyFollow = 'F';
    static constexpr int kKeyFog = 'V';
    // How far one arrow key press moves the camera, in field units at zoom 1.
    static constexpr int kArrowStep = 64;
    // A stalled frame (a box, a slow machine) moves the replay on by no more than this.
    static constexpr uint32_t kMaxFrameMilliseconds = 250;

    // The battle model must already be started from the replay's header (see PlayReplay).
    SceneReplay(LoadedReplay replay, bool leaveProgram);
    ~SceneReplay() override;

    void Update() override;
    void Draw() override;
    // No connection is made; whatever might still arrive belongs to no battle shown here.
    void Receive(const uint8_t*, size_t) override {}

    const Playback& Controller() const { return playback_; }
    Playback& Controller() { return playback_; }
    bool FogShown() const { return fogShown_; }
    void ShowFog(bool on);

private:
    void BattleRestarted() override;
    void ApplyReceived(const uint8_t* message, size_t length) override;
    void FleetSelected(int fleet) override;

    void HandleKeys(BattleState& battle);
    void HandleClick(BattleState& battle);
    void Leave();

    Playback playback_;
    PlaybackOverlay overlay_;
    bool leaveProgram_;
    bool fogShown_ = true;
    uint32_t lastFrame_ = 0;
};

// The scene table's factory: the replay that PlayReplay chose, or null when none was.
Scene* CreateChosenReplayScene();

// Makes a loaded replay the next scene: the battle model starts from its header and the scene switch
// happens at the end of the frame. leaveProgram: Escape ends the program instead of going to the title.
void PlayReplay(LoadedReplay replay, bool leaveProgram);

// Loads a file for playback; a refused file shows the fault in a box and on standard error and gives
// false, a damaged one shows it and plays what is good.
bool OpenReplay(const std::string& path, bool leaveProgram);

}  // namespace replay

}  // namespace skarn::client
