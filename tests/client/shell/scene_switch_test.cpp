/*
 * Switches between two stub scenes that log what happens to them, partly with the real network
 * thread and a loopback server. The network thread hands a message to the current scene, which may
 * ask for another scene; the test body plays the main thread and carries the switch out with
 * SwitchSceneIfRequested. The scene registry, currentScene, pendingSceneId and the switch flag are
 * global, so the tests put back the factories they replace.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "client/shell/net_client.h"
#include "client/shell/network_thread.h"
#include "client/shell/scene.h"
#include "common/time/millisecond_clock.h"
#include "tests/client/shell/loopback_server.h"

namespace skarn::client {

namespace {

std::mutex eventsMutex;
std::vector<std::string> events;

void Log(const std::string& event) {
    // Receive logs from the network thread while scenes are built and destroyed on the test's
    // thread, so both sides need the lock.
    std::lock_guard lock(eventsMutex);
    events.push_back(event);
}

// Returns a copy taken under the lock, so the caller can compare it while the network thread may
// still append.
std::vector<std::string> Events() {
    std::lock_guard lock(eventsMutex);
    return events;
}

// The scene before the switch: a login result asks for the next scene from the network thread.
class FirstScene : public Scene {
public:
    FirstScene() : Scene(nullptr) { sceneSwitchInProgress.store(0); }
    ~FirstScene() override { Log("first destroyed"); }
    void Update() override {}
    void Draw() override {}
    void Receive(const uint8_t* message, size_t) override {
        Log(std::string("first got ") + static_cast<char>(message[0]));
        if (message[0] == 'L') {
            RequestSceneFromNetwork(kSceneLobby);
        }
    }
    // Answers the message plus one, so 5 gives 6 and cannot be mistaken for the 0 that stands for
    // no scene or for the base class.
    intptr_t DialogProc(dialog::Handle, uint32_t message, uintptr_t, intptr_t) override {
        return message + 1;
    }
};

class SecondScene : public Scene {
public:
    SecondScene() : Scene(nullptr) {
        Log("second built");
        // The flag is cleared only after the log entry. A network thread held back by it can
        // therefore not log "second got S" ahead of "second built".
        sceneSwitchInProgress.store(0, std::memory_order_release);
    }
    void Update() override {}
    void Draw() override {}
    void Receive(const uint8_t* message, size_t) override {
        Log(std::string("second got ") + static_cast<char>(message[0]));
    }
};

class SceneSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        savedTitle_ = RegisterScene(kSceneTitle, []() -> Scene* { return new FirstScene; });
        savedLobby_ = RegisterScene(kSceneLobby, []() -> Scene* { return new SecondScene; });
    }
    void TearDown() override {
        DestroyCurrentScene();
        RegisterScene(kSceneTitle, savedTitle_);
        RegisterScene(kSceneLobby, savedLobby_);
    }

    SceneFactory savedTitle_ = nullptr;
    SceneFactory savedLobby_ = nullptr;
};

TEST_F(SceneSwitchTest, ASwitchAskedForByAMessageIsDoneBeforeTheNextMessageArrives) {
    currentScene.store(CreateScene(kSceneTitle));
    CreateNetworkThread();
    skarn::test::LoopbackServer server;
    ASSERT_TRUE(NetClient().Connect(server.Address()));
    ASSERT_TRUE(server.Accept());
    // The login result and a keep-alive in one block: the keep-alive must reach the new scene.
    server.Write({'L', 0, 0xB3, 'S', 0xAC});
    // Stops as soon as all four events are in. The limit of 5000 rounds, each sleeping a
    // millisecond, turns a lost message into a failed comparison instead of an endless wait.
    for (int frame = 0; frame < 5000 && Events().size() < 4; ++frame) {
        SwitchSceneIfRequested();
        skarn::SleepMilliseconds(1);
    }
    // The thread is stopped before the connection is closed and the log compared, so neither
    // changes under it.
    StopNetworkThread();
    NetClient().Disconnect();
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"first got L", "first destroyed", "second built", "second got S"}));
}

TEST_F(SceneSwitchTest, TheFixedProceduresForwardToTheCurrentScene) {
    EXPECT_EQ(SceneDialogProc(1, 5, 0, 0), 0) << "no scene is current";
    currentScene.store(CreateScene(kSceneTitle));
    EXPECT_EQ(SceneDialogProc(1, 5, 0, 0), 6);
    EXPECT_EQ(SceneInputBoxProc(1, 5, 0, 0), 0) << "the base answers 0";
    pendingSceneId.store(kSceneLobby);
    // SecondScene does not override DialogProc, so the answer falling from 6 to 0 shows that the
    // procedure now reaches the new scene.
    SwitchSceneIfRequested();
    EXPECT_EQ(SceneDialogProc(1, 5, 0, 0), 0);
    EXPECT_EQ(pendingSceneId.load(), kNoSceneChange);
}

TEST(NetworkThreadTest, ShutdownWithAThreadThatNeverRanReturns) {
    CreateNetworkThread();
    StopNetworkThread();
    EXPECT_TRUE(NetworkThreadQuitRequested());
}

TEST(NetworkThreadTest, ASwitchToAnIdWithoutASceneDoesNotHoldTheNetworkThread) {
    const SceneFactory saved = RegisterScene(kSceneBattle, nullptr);
    // Set as if a switch were already under way. With no factory there is no scene constructor to
    // clear the flag, so the switch itself has to bring it back to 0.
    sceneSwitchInProgress.store(1);
    pendingSceneId.store(kSceneBattle);
    SwitchSceneIfRequested();
    EXPECT_EQ(currentScene.load(), nullptr);
    EXPECT_EQ(sceneSwitchInProgress.load(), 0);
    RegisterScene(kSceneBattle, saved);
}

}  // namespace

}  // namespace skarn::client
