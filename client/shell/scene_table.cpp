/*
 * Pairs each scene id with a function that makes that scene, so a scene is built only when its
 * entry is called.
 */
#include <span>

#include "client/battle/scene_battle.h"
#include "client/replay/scene_replay.h"
#include "client/scenes/scene_lobby.h"
#include "client/scenes/scene_title.h"
#include "client/shell/scene.h"

namespace skarn::client {

std::span<const SceneTableEntry> SceneTable() {
    // Static storage keeps the returned span valid after the function ends.
    static constexpr SceneTableEntry kScenes[] = {
        {kSceneTitle, []() -> Scene* { return new SceneTitle; }},
        {kSceneLobby, []() -> Scene* { return new SceneLobby; }},
        {kSceneBattle, []() -> Scene* { return new SceneBattle; }},
        {kSceneReplay, replay::CreateChosenReplayScene},
    };
    return kScenes;
}

}  // namespace skarn::client
