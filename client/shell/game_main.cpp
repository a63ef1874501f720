/*
 * Configures the engine, runs the frame loop and takes everything down again. ApplyCommandLine
 * leaves a replay path that CreateFirstScene reads later, GameInit applies the settings, and
 * GameMain builds the shared resources and the first scene before it starts the network thread.
 * Scene changes are only requested through pendingSceneId; RunFrame acts on them as its last step,
 * so no scene is swapped in the middle of its own update or draw. The network thread uses the
 * current scene too, hence the acquire loads and release stores.
 */
#include "client/shell/game_main.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "client/replay/replay_recorder.h"
#include "client/replay/scene_replay.h"
#include "client/shell/client_config.h"
#include "client/shell/net_client.h"
#include "client/shell/network_thread.h"
#include "client/shell/scene.h"
#include "client/ui/ui_resources.h"
#include "common/text/text_table.h"
#include "common/time/millisecond_clock.h"
#include "engine/app/application.h"
#include "engine/dialog/dialog_attach.h"
#include "engine/dialog/dialog_host.h"
#include "engine/font/font.h"
#include "engine/font/font_buffer.h"
#include "engine/font/font_sprite.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/input/input.h"

namespace skarn::client {

using engine::CApplication;
using engine::CFontBuffer;
using engine::CGraphics;
using engine::CSurface;
namespace DeviceFlags = engine::DeviceFlags;
namespace MessageBoxStyle = engine::MessageBoxStyle;
namespace WindowMessage = engine::WindowMessage;

namespace {

constexpr int kF10 = 0x79;
constexpr float kDepthClearValue = 2.0f;
constexpr int kHudFontCharactersPerFrame = 256;
constexpr int kHudFontSize = 14;
constexpr int kTextFontHeight = 16;
constexpr char kGothicFace[] = "MS Gothic";

CSurface* depthBuffer = nullptr;

constexpr char kReplayOption[] = "--replay";
constexpr char kHelpOption[] = "--help";
constexpr char kUsage[] = "usage: Skarn [%s FILE] [%s]\n";
constexpr int kRefusedReplayStatus = 1;
// Empty means that no replay was asked for and the title comes first.
std::string launchReplay;
int launchStatus = 0;

// The first scene: the title, or the replay named on the command line; false when that was refused.
bool CreateFirstScene() {
    if (launchReplay.empty()) {
        currentScene.store(CreateScene(kSceneTitle), std::memory_order_release);
        return true;
    }
    if (!replay::OpenReplay(launchReplay, true)) {
        // No scene is stored on this path; GameMain then skips its loop but still runs the whole
        // teardown, and LaunchStatus reports the 1.
        launchStatus = kRefusedReplayStatus;
        return false;
    }
    currentScene.store(CreateScene(kSceneReplay), std::memory_order_release);
    return true;
}

void StoreKey(uintptr_t wParam, intptr_t) {
    GameInput().SetLastKeyLatch(static_cast<uint8_t>(wParam & 0xFF));
}

// F10 arrives as a system key; it is the only one the game takes.
void StoreSystemKey(uintptr_t wParam, intptr_t) {
    if (wParam == kF10) {
        GameInput().SetLastKeyLatch(kF10);
    }
}

// One notch away from the user reads -120.
void StoreWheel(uintptr_t wParam, intptr_t) {
    // The high word is signed: 0xFF88, a notch towards the user, is cast to -120 and stored as
    // 120. Without the 16-bit cast it would count as 65416.
    GameInput().SetWheelLatch(-static_cast<int16_t>(static_cast<uint16_t>((wParam >> 16) & 0xFFFF)));
}

// The network thread lost the server and closed the connection: one box, then the title again, with
// the server and the name of the last attempt.
void ReturnToTitleIfServerLost() {
    // Taking the loss also clears it, so one lost connection brings up one box and not one per
    // frame.
    if (!NetClient().TakeLostServer()) {
        return;
    }
    // The scene hears of the loss before the box goes up, so it can end what it was waiting for
    // first.
    if (Scene* scene = currentScene.load(std::memory_order_acquire)) {
        scene->OnServerLost();
    }
    CApplication::ShowMessage(MessageBoxStyle::kOk, skarn::text::kDisconnectedCaption.c_str(), "%s",
                              skarn::text::kDisconnectedFromServer.c_str());
    // The program may have been told to quit while the box was open; no new title is requested
    // then.
    if (!CApplication::IsQuitRequested()) {
        // Set before the scene request, because the title built in answer to that request depends
        // on it.
        titleAfterLostServer.store(true);
        pendingSceneId.store(kSceneTitle, std::memory_order_release);
    }
}

// Clears the caller's pointer through the reference, so a null or already released resource is
// passed over.
template <typename Resource>
void Release(Resource*& resource) {
    if (resource != nullptr) {
        resource->Release();
        resource = nullptr;
    }
}

}  // namespace

CommandLine ApplyCommandLine(int argc, const char* const* argv) {
    for (int k = 1; k < argc; ++k) {
        if (std::string_view(argv[k]) == kHelpOption) {
            std::printf(kUsage, kReplayOption, kHelpOption);
            std::printf(
                "  %s FILE  play a battle recording (the replay folder beside the program holds them)\n"
                "  %s         show this text\n"
                "Settings are read from config.ini beside the program.\n",
                kReplayOption, kHelpOption);
            return CommandLine::kHelpShown;
        }
        // Arguments that are not known options are skipped without a message.
        if (std::string_view(argv[k]) != kReplayOption) {
            continue;
        }
        if (k + 1 >= argc) {
            std::fprintf(stderr, kUsage, kReplayOption, kHelpOption);
            return CommandLine::kRefused;
        }
        // The engine changes into the program folder before the file is read.
        std::error_code error;
        // The increment steps over the value, so it is not examined as an option itself: in
        // "--replay --help" the second word is the file name. If the option is repeated, the last
        // file wins.
        const std::filesystem::path path = std::filesystem::absolute(argv[++k], error);
        // When no absolute path can be formed, the argument is kept as it was typed.
        launchReplay = error ? std::string(argv[k]) : path.string();
    }
    return CommandLine::kRun;
}

int LaunchStatus() {
    return launchStatus;
}

void GameInit() {
    CApplication::SetTitle(kClientTitle);
    CApplication::SetScreenSize(kScreenWidth, kScreenHeight);
    CApplication::SetFrameRate(kFramesPerSecond);
    CApplication::SetWindowed(true);
    CApplication::SetCursorVisible(true);
    CApplication::AddMessageHook(WindowMessage::kKeyDown, StoreKey);
    CApplication::AddMessageHook(WindowMessage::kSystemKeyDown, StoreSystemKey);
    CApplication::AddMessageHook(WindowMessage::kMouseWheel, StoreWheel);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    CApplication::SetDevices(DeviceFlags::kGraphics | DeviceFlags::kInput | DeviceFlags::kSound |
                             DeviceFlags::kMusic);
    // The language has to be chosen before GameMain creates the fonts and scenes that take their
    // texts from the table.
    skarn::text::SetLanguage(ReadLanguageSetting() != 0 ? skarn::text::Language::kEnglish
                                                        : skarn::text::Language::kJapanese);
    // The file holds seconds and the client wants milliseconds: the default 5 becomes 5000.
    NetClient().SetLinkTimeout(static_cast<uint32_t>(ReadLinkTimeout()) * 1000);
    const WindowSettings window = ReadWindowSettings();
    CApplication::SetWindowScale(window.scale);
    CApplication::SetFullscreen(window.fullscreen);
    CApplication::SetSmoothScaling(window.smooth);
}

void RunFrame() {
    // Pacing, the pump and the network go on every frame; drawing and showing only when needed.
    const bool redraw = CApplication::TakeRedraw();
    const Scene* shown = currentScene.load(std::memory_order_acquire);
    // A scene such as the title is drawn only on request; with no scene at all the frame is still
    // presented and cleared.
    const bool draw = redraw || shown == nullptr || shown->DrawsEveryFrame();
    if (draw) {
        // Present comes before this frame's drawing, so it shows the picture completed by an
        // earlier drawn frame.
        CGraphics::Present();
        CGraphics::ClearDepth(kDepthClearValue);
    }
    // Input and frame time are refreshed before the scene updates, so Update works with this
    // frame's values.
    GameInput().Update();
    frameTime.store(skarn::MillisecondClock(), std::memory_order_release);
    if (Scene* scene = currentScene.load(std::memory_order_acquire)) {
        scene->Update();
    }
    // Uses the same decision as the clear above, so a scene is not drawn over a picture that was
    // not cleared.
    if (draw && CGraphics::BeginScene()) {
        if (Scene* scene = currentScene.load(std::memory_order_acquire)) {
            scene->Draw();
        }
        CGraphics::EndScene();
    }
    // Must come before the scene switch: the title it requests is then created at the end of this
    // same frame.
    ReturnToTitleIfServerLost();
    SwitchSceneIfRequested();
}

void GameMain() {
    MarkFrameThread();
    dialog::AttachDialogHost();
    CFontBuffer* hudCharacters = CFontBuffer::Create(skarn::text::kDigitsFontCharacters.c_str());
    hudFont = CFontSprite::Create(hudCharacters, kHudFontCharactersPerFrame, false, kGothicFace, kHudFontSize,
                                  false);
    // Drops this function's own reference, which is not needed once the sprite font exists.
    hudCharacters->Release();
    textFont = CFont::Create(kGothicFace, kTextFontHeight, false, false);
    depthBuffer = CSurface::CreateDepthStencil(kScreenWidth, kScreenHeight);
    depthBuffer->SetDepthStencil();
    CGraphics::SetClientStartState();
    CreateUiResources();

    // The recorder is attached before the network thread starts, so it is in place for the first
    // message.
    NetClient().SetObserver(&replay::ProgramRecorder());
    const bool started = CreateFirstScene();
    // Drops any change requested while the first scene was being built; otherwise the first frame
    // would act on it.
    pendingSceneId.store(kNoSceneChange, std::memory_order_release);
    // Started only after the first scene is stored, because received messages are handed to the
    // current scene.
    CreateNetworkThread();

    // Tested first, so a refused replay does not run even one engine update.
    while (started && CApplication::Update()) {
        RunFrame();
    }

    // Nothing may wait for the main thread from here on: a box or a control call on the network
    // thread returns at once.
    dialog::DialogHost().Abandon();
    // The thread stops before the scene is destroyed, since it delivers messages into that scene.
    // The observer stays attached through Disconnect so that it can still learn of the closing.
    StopNetworkThread();
    NetClient().Disconnect();
    NetClient().SetObserver(nullptr);
    DestroyCurrentScene();
    ReleaseUiResources();
    // Released after the scene, which may draw with these until it is gone.
    Release(depthBuffer);
    Release(textFont);
    Release(hudFont);
    dialog::DetachDialogHost();
}

}  // namespace skarn::client
