// Feeds fuzzed files to the replay reader and plays what it accepts into the battle model through
// the battle scene's message entry, without a window or a graphics device: a seek to a fuzzed time,
// then frames at a fuzzed speed to the end, and a seek back to the start. The scene is made once; each
// playback's start resets the model it works on.

#include <algorithm>
#include <cstdlib>

#include "client/battle/battle_state.h"
#include "client/battle/scene_battle.h"
#include "client/replay/playback.h"
#include "client/replay/replay_format.h"
#include "client/replay/scene_battle_sink.h"
#include "client/shell/network_thread.h"
#include "client/shell/scene.h"

using skarn::client::Battle;
using skarn::client::currentScene;
using skarn::client::SceneBattle;
using skarn::client::sceneSwitchInProgress;
namespace replay = skarn::client::replay;

namespace {

// Longer battles only take longer to step through; the fuzzer looks at the first seconds.
constexpr uint32_t kLongestPlayed = 20000;
constexpr uint32_t kFrameMilliseconds = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    replay::ParsedReplay parsed = replay::Parse(data, size);
    if (replay::Refused(parsed.fault)) {
        return 0;
    }
    // The last bytes choose where to seek and how fast to play.
    const uint8_t choice = size > 0 ? data[size - 1] : 0;
    if (!Battle().Start(replay::StartOf(parsed.header, (choice & 1) != 0))) {
        std::abort();  // the reader refuses every header that names no participant
    }
    static SceneBattle* const scene = [] {
        sceneSwitchInProgress.store(1);
        auto* made = new SceneBattle;
        currentScene.store(made);
        return made;
    }();
    static replay::SceneBattleSink sink(*scene);
    replay::Playback playback(std::move(parsed), sink, (choice & 1) != 0);
    playback.Restart(Battle());
    const uint32_t end = std::min(playback.Length(), kLongestPlayed);
    playback.SeekTo(Battle(), end * (choice >> 4) / 16);
    playback.SetSpeedIndex(choice >> 1 & 7);
    while (playback.Clock() < end) {
        playback.Advance(Battle(), kFrameMilliseconds);
        scene->Update();
    }
    playback.SeekTo(Battle(), 0);
    return 0;
}
