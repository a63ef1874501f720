#pragma once

// The scene manager: exactly one current scene gets the frame's update and draw, the server's
// messages and the dialogs' notifications; a requested switch happens at the end of the frame.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/dialog/dialog_types.h"

namespace skarn::engine {
class CAudio;
class CFont;
class CFontSprite;
class CInput;
}  // namespace skarn::engine

namespace skarn::client {

using engine::CAudio;
using engine::CFont;
using engine::CFontSprite;
using engine::CInput;
namespace dialog = engine::dialog;

// The client's title: the window's and every dialog's caption.
inline constexpr char kClientTitle[] = "VELDRANE III";

// Values of pendingSceneId.
inline constexpr int kNoSceneChange = 0;
inline constexpr int kSceneTitle = 1;
inline constexpr int kSceneLobby = 2;
inline constexpr int kSceneBattle = 3;
inline constexpr int kSceneReplay = 4;

class Scene {
public:
    // Starts the music of [Music] musicKey (none for a null key) and makes this scene current, so
    // the first notifications of dialogs that the concrete constructor creates already reach it.
    explicit Scene(const char* musicKey);
    // Releases the scene's music.
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    virtual void Update() = 0;
    virtual void Draw() = 0;
    // False for a scene whose picture changes only through its dialogs, input and news: its frames
    // are drawn and shown only when the engine says something may have changed.
    virtual bool DrawsEveryFrame() const { return true; }
    // One complete server message, opcode first; called on the network thread.
    virtual void Receive(const uint8_t* message, size_t length) = 0;
    // The scene's main dialog, its subclassed edit, and the lobby's channel creation and entry dialogs.
    virtual intptr_t DialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual intptr_t InputBoxProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual intptr_t CreateDialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam,
                                      intptr_t lParam);
    virtual intptr_t EnterDialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);
    // Main thread: the connection to the server was lost and the disconnect box follows; the title
    // ends its attempt here so that no box of its own follows that one.
    virtual void OnServerLost();
};

// The four procedures that scenes hand to the dialog host: each forwards to the operation of
// whatever scene is current when the notification arrives.
intptr_t SceneDialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t SceneInputBoxProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t SceneCreateDialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t SceneEnterDialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

using SceneFactory = Scene* (*)();
struct SceneTableEntry {
    int id;
    SceneFactory create;
};
// Every scene the game builds, by id (scene_table.cpp).
std::span<const SceneTableEntry> SceneTable();
// Replaces the factory of an id, for a test's stand-in scene; returns the one it replaces (null when none).
SceneFactory RegisterScene(int id, SceneFactory factory);

// Builds the scene of an id; null (and no scene is current) for an id that has no factory.
Scene* CreateScene(int id);
// End of frame, main thread: destroys the current scene and builds the requested one.
void SwitchSceneIfRequested();
// Destroys the current scene (shutdown).
void DestroyCurrentScene();
// The network thread's switch: stores the request and waits until the new scene exists, or until the
// receive thread is told to end.
void RequestSceneFromNetwork(int id);
// Hands one framed message to the current scene.
void DeliverToCurrentScene(const uint8_t* message, size_t length);

// Process-wide state of the game layer.
extern std::atomic<Scene*> currentScene;
extern std::atomic<int> pendingSceneId;
// Set by the network thread when it requests a switch; cleared once the new scene is built.
extern std::atomic<uint8_t> sceneSwitchInProgress;
// Set when the frame loop goes back to the title after losing the server: the title built next
// offers the server and name of the last attempt, and clears it.
extern std::atomic<bool> titleAfterLostServer;
// The millisecond clock, sampled once per frame before the scene's update.
extern std::atomic<uint32_t> frameTime;
extern CAudio* currentMusic;
extern CFontSprite* hudFont;
extern CFont* textFont;

// The game's input object, updated once per frame; the message hooks fill its latches.
CInput& GameInput();

}  // namespace skarn::client
