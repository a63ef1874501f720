// A switch asked for on the main thread (the lobby's way back to the title) while the network thread
// is inside the current scene's Receive: the scene is destroyed only once that Receive has returned.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/scene.h"
#include "common/time/millisecond_clock.h"

namespace skarn::client {

namespace {

std::mutex eventsMutex;
std::vector<std::string> events;

void Log(const std::string& event) {
    std::lock_guard lock(eventsMutex);
    events.push_back(event);
}

std::atomic<bool> receiveEntered{false};

// Keeps working on its own state inside Receive until the main thread has asked for a switch, and
// for a few milliseconds more.
class BusyScene : public Scene {
public:
    BusyScene() : Scene(nullptr) { sceneSwitchInProgress.store(0); }
    ~BusyScene() override { Log("busy destroyed"); }
    void Update() override {}
    void Draw() override {}
    void Receive(const uint8_t*, size_t) override {
        receiveEntered.store(true);
        while (pendingSceneId.load() == kNoSceneChange) {
            std::this_thread::yield();
        }
        for (int step = 0; step < 20; ++step) {
            ++touches_;
            skarn::SleepMilliseconds(1);
        }
        Log("receive done");
    }

private:
    int touches_ = 0;
};

class NextScene : public Scene {
public:
    NextScene() : Scene(nullptr) {
        Log("next built");
        sceneSwitchInProgress.store(0);
    }
    void Update() override {}
    void Draw() override {}
    void Receive(const uint8_t*, size_t) override {}
};

TEST(SceneRetireTest, AMainThreadSwitchWaitsForTheReceiveInProgress) {
    const SceneFactory savedLobby = RegisterScene(kSceneLobby, []() -> Scene* { return new BusyScene; });
    const SceneFactory savedTitle = RegisterScene(kSceneTitle, []() -> Scene* { return new NextScene; });
    events.clear();
    receiveEntered.store(false);
    currentScene.store(CreateScene(kSceneLobby));

    std::thread network([] {
        const uint8_t keepAlive[] = {'S', 0xAC};
        DeliverToCurrentScene(keepAlive, sizeof(keepAlive));
    });
    while (!receiveEntered.load()) {
        std::this_thread::yield();
    }
    pendingSceneId.store(kSceneTitle);
    SwitchSceneIfRequested();
    network.join();

    EXPECT_EQ(events, (std::vector<std::string>{"receive done", "busy destroyed", "next built"}));
    DestroyCurrentScene();
    RegisterScene(kSceneLobby, savedLobby);
    RegisterScene(kSceneTitle, savedTitle);
}

}  // namespace

}  // namespace skarn::client
