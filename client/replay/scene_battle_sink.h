#pragma once

#include "client/battle/scene_battle.h"
#include "client/replay/playback.h"

namespace skarn::client::replay {

// Plays a replay straight into a battle scene's model, for tools that need no panels: restarts and
// fleet selections, which the playback scene shows on its own panels, go nowhere.
class SceneBattleSink final : public PlaybackSink {
public:
    explicit SceneBattleSink(SceneBattle& scene) : scene_(scene) {}
    void BattleRestarted() override {}
    void ApplyReceived(const uint8_t* message, size_t length) override {
        scene_.ApplyBattleMessage(message, length);
    }
    void FleetSelected(int) override {}

private:
    SceneBattle& scene_;
};

}  // namespace skarn::client::replay
