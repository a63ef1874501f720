#include "client/shell/scene.h"

#include <array>
#include <utility>

#include "client/shell/client_config.h"
#include "client/shell/network_thread.h"
#include "common/debug/assert.h"
#include "common/time/millisecond_clock.h"
#include "engine/app/application.h"
#include "engine/input/input.h"
#include "engine/sound/audio.h"

namespace skarn::client {

namespace {

// Music of a scene, in percent.
constexpr float kSceneMusicVolume = 60.0f;
// How often the network thread looks whether the switch it asked for is done.
constexpr uint32_t kHandshakePollMilliseconds = 10;
constexpr int kSceneIds = 5;
// How often a thread looks whether the other one is done: the main thread with a Receive of the scene
// it replaces, the network thread with a scene change.
constexpr uint32_t kScenePassPollMilliseconds = 1;

// The scene whose Receive the network thread is in, and whether the main thread is replacing the
// scene. Each thread writes its own and then reads the other's (sequentially consistent), so a scene is
// never destroyed under a Receive, and no Receive reaches a scene that is going or half built.
std::atomic<Scene*> sceneInReceive{nullptr};
std::atomic<bool> sceneChanging{false};

// Main thread: from here on no Receive starts, and one in progress ends first (unless it handed its
// scene over by asking for a switch itself).
void BeginSceneChange() {
    sceneChanging.store(true);
    if (sceneInReceive.load() != nullptr && OnFrameThread()) {
        CountFrameThreadNetworkWait();
    }
    while (sceneInReceive.load() != nullptr) {
        skarn::SleepMilliseconds(kScenePassPollMilliseconds);
    }
}

void EndSceneChange() {
    sceneChanging.store(false);
}

// The scene's destruction itself; the caller has begun a scene change.
void DeleteCurrentScene() {
    // The scene stays current while its destructor closes its dialogs, so their last
    // notifications still reach it.
    delete currentScene.load();
    currentScene.store(nullptr);
}

std::array<SceneFactory, kSceneIds>& Factories() {
    static std::array<SceneFactory, kSceneIds> factories = [] {
        std::array<SceneFactory, kSceneIds> byId{};
        for (const SceneTableEntry& entry : SceneTable()) {
            const bool fresh = entry.id > kNoSceneChange && entry.id < kSceneIds && byId[entry.id] == nullptr;
            SKARN_ASSERT(fresh, "the scene table names each scene id once, within range");
            if (fresh) {
                byId[entry.id] = entry.create;
            }
        }
        return byId;
    }();
    return factories;
}

}  // namespace

std::atomic<Scene*> currentScene{nullptr};
std::atomic<int> pendingSceneId{kNoSceneChange};
std::atomic<uint8_t> sceneSwitchInProgress{0};
std::atomic<bool> titleAfterLostServer{false};
std::atomic<uint32_t> frameTime{0};
CAudio* currentMusic = nullptr;
CFontSprite* hudFont = nullptr;
CFont* textFont = nullptr;

CInput& GameInput() {
    static CInput input;
    return input;
}

Scene::Scene(const char* musicKey) {
    if (musicKey != nullptr) {
        const std::string path = ReadMusicPath(musicKey);
        currentMusic = CAudio::Load(path.c_str());
        CAudio::PostSetVolume(currentMusic, kSceneMusicVolume);
        CAudio::PostPlay(currentMusic, 1);
    }
    currentScene.store(this, std::memory_order_release);
}

Scene::~Scene() {
    CAudio::PostRelease(currentMusic);
    currentMusic = nullptr;
}

intptr_t Scene::DialogProc(dialog::Handle, uint32_t, uintptr_t, intptr_t) {
    return 0;
}
intptr_t Scene::InputBoxProc(dialog::Handle, uint32_t, uintptr_t, intptr_t) {
    return 0;
}
intptr_t Scene::CreateDialogProc(dialog::Handle, uint32_t, uintptr_t, intptr_t) {
    return 0;
}
intptr_t Scene::EnterDialogProc(dialog::Handle, uint32_t, uintptr_t, intptr_t) {
    return 0;
}
void Scene::OnServerLost() {}

intptr_t SceneDialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Scene* scene = currentScene.load(std::memory_order_acquire);
    return scene == nullptr ? 0 : scene->DialogProc(dialog, message, wParam, lParam);
}

intptr_t SceneInputBoxProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Scene* scene = currentScene.load(std::memory_order_acquire);
    return scene == nullptr ? 0 : scene->InputBoxProc(dialog, message, wParam, lParam);
}

intptr_t SceneCreateDialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Scene* scene = currentScene.load(std::memory_order_acquire);
    return scene == nullptr ? 0 : scene->CreateDialogProc(dialog, message, wParam, lParam);
}

intptr_t SceneEnterDialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Scene* scene = currentScene.load(std::memory_order_acquire);
    return scene == nullptr ? 0 : scene->EnterDialogProc(dialog, message, wParam, lParam);
}

SceneFactory RegisterScene(int id, SceneFactory factory) {
    if (id <= kNoSceneChange || id >= kSceneIds) {
        return nullptr;
    }
    return std::exchange(Factories()[id], factory);
}

Scene* CreateScene(int id) {
    if (id <= kNoSceneChange || id >= kSceneIds || Factories()[id] == nullptr) {
        return nullptr;
    }
    return Factories()[id]();
}

void DestroyCurrentScene() {
    BeginSceneChange();
    DeleteCurrentScene();
    EndSceneChange();
}

void SwitchSceneIfRequested() {
    const int id = pendingSceneId.load(std::memory_order_acquire);
    if (id == kNoSceneChange) {
        return;
    }
    BeginSceneChange();
    DeleteCurrentScene();
    currentScene.store(CreateScene(id), std::memory_order_release);
    EndSceneChange();
    engine::CApplication::RequestRedraw();
    pendingSceneId.store(kNoSceneChange, std::memory_order_release);
    // Every concrete scene clears it too; an id without a scene must not hold the network thread.
    sceneSwitchInProgress.store(0, std::memory_order_release);
}

void RequestSceneFromNetwork(int id) {
    // The caller's Receive touches its scene no more, so the main thread may replace it meanwhile.
    sceneInReceive.store(nullptr);
    sceneSwitchInProgress.store(1, std::memory_order_release);
    pendingSceneId.store(id, std::memory_order_release);
    while (sceneSwitchInProgress.load(std::memory_order_acquire) != 0 && !NetworkThreadQuitRequested()) {
        skarn::SleepMilliseconds(kHandshakePollMilliseconds);
    }
}

void DeliverToCurrentScene(const uint8_t* message, size_t length) {
    for (;;) {
        Scene* scene = currentScene.load();
        sceneInReceive.store(scene);
        // The scene read before the mark may be gone by now: it counts only if it is still current
        // once no change is under way.
        if (!sceneChanging.load() && currentScene.load() == scene) {
            if (scene != nullptr) {
                scene->Receive(message, length);
            }
            sceneInReceive.store(nullptr);
            return;
        }
        // A change is under way: the message goes to the scene that follows.
        sceneInReceive.store(nullptr);
        if (NetworkThreadQuitRequested()) {
            return;
        }
        skarn::SleepMilliseconds(kScenePassPollMilliseconds);
    }
}

}  // namespace skarn::client
