#pragma once

// The battle scene on the real engine: the offscreen window, the game's input and the shared UI
// resources (the widget fixture), the HUD font and the game's pictures; no config.ini, so no sounds. Server
// messages reach the scene through Receive as the network thread hands them on.

#include <memory>
#include <string>
#include <vector>

#include "client/battle/scene_battle.h"
#include "common/protocol/messages.h"
#include "tests/client/ui/ui_fixture.h"

namespace skarn::test {
using client::SceneBattle;

class BattleSceneTest : public UiTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A new battle for the local index with the given team names (the local player's weapons are
    // beam and missile unless told), and its scene.
    void StartScene(int localIndex = 0, const std::vector<std::string>& teamNames = {"Blue", "Red"},
                    int weapon1 = 0, int weapon2 = 2);

    template <typename Message>
    void Deliver(const Message& message) {
        const protocol::Bytes bytes = protocol::Encode(message);
        scene->Receive(bytes.data(), bytes.size());
    }
    void Enter(int index, const std::string& name, int weapon1 = 0, int weapon2 = 2);
    // Creates a unit and stands it at (x, y).
    void Spawn(int participant, int slot, int count, int x, int y, int heading = 0);
    // One frame as the game runs it: input, frame time, the scene's update, then its drawing.
    void RunFrame();
    void RightButton(bool down, int x, int y);
    // A unit's visible flag, which the sighting worker writes, read under the battle lock.
    static bool Visible(int participant, int slot);
    // Writes the back buffer as <name>.png under the build folder's screenshots/battle.
    static void Screenshot(const std::string& name);

    std::unique_ptr<SceneBattle> scene;
};

}  // namespace skarn::test
