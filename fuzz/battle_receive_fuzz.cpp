// Feeds fuzzed server messages to the battle scene's Receive on the battle model, without a window or
// a graphics device (the scene's pictures and batches are then inert objects that draw nothing), and
// runs the scene's frame update between messages as the main thread does. Each input starts a fresh
// battle with the local participant at a fuzzed index; the scene is made once, since making one takes
// tens of milliseconds, and a new battle start resets the model it works on.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "client/battle/battle_state.h"
#include "client/battle/scene_battle.h"
#include "client/shell/network_thread.h"
#include "client/shell/scene.h"
#include "fuzz/scene_feed.h"

using skarn::client::Battle;
using skarn::client::BattleStart;
using skarn::client::currentScene;
using skarn::client::frameTime;
using skarn::client::kNoSceneChange;
using skarn::client::pendingSceneId;
using skarn::client::SceneBattle;
using skarn::client::sceneSwitchInProgress;

namespace {

namespace protocol = skarn::protocol;
namespace fuzz = skarn::fuzz;

// How many messages go in before one frame of the model runs.
constexpr int kMessagesPerFrame = 4;
constexpr uint32_t kFrameMilliseconds = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::SilentNet net;
    FuzzedDataProvider input(data, size);
    BattleStart start;
    start.localIndex = input.ConsumeIntegralInRange<int>(0, protocol::kParticipants - 1);
    start.channelName = "fuzz";
    start.teamNames = {"A", "B", "*watch", ""};
    start.maxEn = input.ConsumeIntegralInRange<int>(0, 999);
    for (int& entry : start.weaponTable) {
        entry = input.ConsumeIntegral<uint8_t>();
    }
    start.weapon1Type = input.ConsumeIntegralInRange<int>(0, protocol::kWeaponTypes - 1);
    start.weapon2Type = input.ConsumeIntegralInRange<int>(0, protocol::kWeaponTypes - 1);
    start.net = &net;
    if (!Battle().Start(start)) {
        std::abort();  // every index 0..19 starts a battle
    }
    pendingSceneId.store(kNoSceneChange);
    uint32_t now = frameTime.load() + kFrameMilliseconds;
    frameTime.store(now);
    static SceneBattle* const scene = [] {
        sceneSwitchInProgress.store(1);
        auto* made = new SceneBattle;
        currentScene.store(made);
        return made;
    }();

    fuzz::FeedScene(input, *scene, kMessagesPerFrame, [&now] {
        now += kFrameMilliseconds;
        frameTime.store(now);
        scene->Update();
    });
    return 0;
}
