// Feeds fuzzed server messages to the lobby scene's Receive on the real dialog host without a window,
// pumping the host as the main thread does so the posted control changes run too. Most messages are
// built whole (opcode, fuzzed body, trailer) and framed with the client's table, as the network thread
// frames them; raw blocks go through the framer unchanged. Each input gets a fresh scene.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "client/scenes/scene_lobby.h"
#include "client/shell/network_thread.h"
#include "client/shell/scene.h"
#include "engine/dialog/dialog_host.h"
#include "fuzz/scene_feed.h"

using skarn::client::currentScene;
using skarn::client::DestroyCurrentScene;
using skarn::client::kNoSceneChange;
using skarn::client::pendingSceneId;
using skarn::client::SceneLobby;
using skarn::client::sceneSwitchInProgress;
namespace dialog = skarn::engine::dialog;

namespace {

namespace protocol = skarn::protocol;
namespace fuzz = skarn::fuzz;

// How many messages go in before the host is pumped once.
constexpr int kMessagesPerPump = 4;

void Pump() {
    dialog::DialogHost().Pump();
    dialog::DialogHost().Pump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::SilentNet net;
    FuzzedDataProvider input(data, size);
    pendingSceneId.store(kNoSceneChange);
    sceneSwitchInProgress.store(0);
    auto* lobby = new SceneLobby(net, "/nonexistent");
    currentScene.store(lobby);
    Pump();

    fuzz::FeedScene(input, *lobby, kMessagesPerPump, Pump);
    Pump();
    DestroyCurrentScene();
    Pump();
    return 0;
}
