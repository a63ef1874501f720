// One whole battle frame, the scene's Update and Draw, at the heaviest the battle gets: twenty
// participants with all sixty slots alive on screen and every effect running.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/battle/battle_state.h"
#include "client/battle/scene_battle.h"
#include "client/shell/scene.h"
#include "client/ui/ui_resources.h"
#include "common/protocol/messages.h"
#include "common/text/text_table.h"
#include "engine/app/application.h"
#include "engine/font/font.h"
#include "engine/font/font_buffer.h"
#include "engine/font/font_sprite.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/input/input.h"

using skarn::client::Battle;
using skarn::client::BattleStart;
using skarn::client::CreateUiResources;
using skarn::client::GameInput;
using skarn::client::ReleaseUiResources;
using skarn::client::Scene;
using skarn::client::SceneBattle;
namespace battle = skarn::client::battle;
using skarn::client::currentScene;
using skarn::client::frameTime;
using skarn::client::hudFont;
using skarn::client::textFont;
using skarn::engine::CApplication;
using skarn::engine::CFont;
using skarn::engine::CFontBuffer;
using skarn::engine::CFontSprite;
using skarn::engine::CGraphics;
using skarn::engine::CSurface;
namespace DeviceFlags = skarn::engine::DeviceFlags;
using skarn::engine::Rect;

namespace {

namespace protocol = skarn::protocol;

constexpr int kFrameMilliseconds = 16;
// Effects and missiles run out; the battle is set going again this often.
constexpr int kRefreshFrames = 120;
// SKARN_BENCH_FRAME_DUMP names files that get this frame's pixels, to compare renderers by. Only the
// first run that gets this far writes: later runs start from what earlier ones left in the battle.
constexpr int kDumpFrame = 60;

void DumpFrame(bool effects) {
    static bool dumped[2] = {};
    const char* prefix = std::getenv("SKARN_BENCH_FRAME_DUMP");
    if (prefix == nullptr || dumped[effects ? 1 : 0]) {
        return;
    }
    dumped[effects ? 1 : 0] = true;
    const std::vector<uint32_t> pixels = CGraphics::ReadPixels(Rect{0, 0, 800, 600});
    const std::string path = std::string(prefix) + (effects ? ".1" : ".0");
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(pixels.data(), sizeof(uint32_t), pixels.size(), file);
        std::fclose(file);
    }
}

template <typename Message>
void Deliver(Scene& scene, const Message& message) {
    const protocol::Bytes bytes = protocol::Encode(message);
    scene.Receive(bytes.data(), bytes.size());
}

void Place(Scene& scene, int participant, int slot, int count, int x, int y) {
    Deliver(scene, protocol::UnitCreated{static_cast<uint8_t>(participant), static_cast<uint8_t>(slot),
                                         static_cast<uint16_t>(count)});
    protocol::Course course;
    course.owner = static_cast<uint8_t>(participant);
    course.unit = static_cast<uint8_t>(slot);
    course.x = static_cast<uint16_t>(x);
    course.y = static_cast<uint16_t>(y);
    // Everything keeps moving across the view.
    course.destinationX = static_cast<uint16_t>(x + 200);
    course.destinationY = static_cast<uint16_t>(y + 150);
    course.heading = static_cast<uint16_t>(participant * 3000 + slot * 700);
    course.speedFactor = 3;
    Deliver(scene, course);
}

// All sixty slots of all twenty participants spread over the view, with or without every effect.
void SetGoing(Scene& scene, bool effects) {
    for (int p = 0; p < battle::kParticipants; ++p) {
        for (int slot = 0; slot < battle::kUnitsPerParticipant; ++slot) {
            Place(scene, p, slot, 100 + slot, 40 + (slot % 20) * 22 + p,
                  40 + (p % 5) * 90 + (slot / 20) * 25);
        }
        if (!effects) {
            continue;
        }
        for (int fleet = 0; fleet < battle::kFleets; ++fleet) {
            const uint8_t target = static_cast<uint8_t>((p + 5) % battle::kParticipants);
            Deliver(scene,
                    protocol::Effect{protocol::effect::kBeam, static_cast<uint8_t>(p),
                                     static_cast<uint8_t>(fleet), target, static_cast<uint8_t>(fleet)});
            Deliver(scene,
                    protocol::Effect{fleet % 2 == 0 ? protocol::effect::kEcm : protocol::effect::kSupply,
                                     static_cast<uint8_t>(p), static_cast<uint8_t>(fleet),
                                     static_cast<uint8_t>(p), static_cast<uint8_t>(fleet)});
        }
        for (int missile = battle::kFirstMissile; missile < battle::kUnitsPerParticipant; ++missile) {
            Deliver(scene,
                    protocol::Effect{missile % 2 == 0 ? protocol::effect::kBomb : protocol::effect::kMissile,
                                     static_cast<uint8_t>(p), static_cast<uint8_t>(missile), 0, 0});
        }
        // One fleet of each participant explodes.
        Deliver(scene, protocol::UnitCount{static_cast<uint8_t>(p), 19, 0});
    }
}

void BM_BattleFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CApplication::SetScreenSize(800, 600);
    CApplication::SetWindowed(true);
    CApplication::SetDevices(DeviceFlags::kGraphics | DeviceFlags::kInput);
    if (!CApplication::CreateWindowAndDevices()) {
        state.SkipWithError("no OpenGL 3.3 core context on the offscreen video driver");
        return;
    }
    CSurface* depth = CSurface::CreateDepthStencil(800, 600);
    depth->SetDepthStencil();
    CGraphics::SetClientStartState();
    CFontBuffer* characters = CFontBuffer::Create(skarn::text::kDigitsFontCharacters.c_str());
    hudFont = CFontSprite::Create(characters, 256, false, "MS Gothic", 14, false);
    characters->Release();
    textFont = CFont::Create("MS Gothic", 16, false, false);
    CreateUiResources(SKARN_BIN_DIR "/img/ui.bmp");

    BattleStart start;
    start.localIndex = 0;
    start.channelName = "Bench";
    start.teamNames = {"Blue", "Red", "Green", "Pink"};
    start.maxEn = 500;
    start.weaponTable = {18, 120, 20, 14, 220, 16, 0, 0};
    start.weapon2Type = 2;
    Battle().Start(start);
    uint32_t now = 100000;
    frameTime.store(now);
    {
        SceneBattle scene;
        for (int p = 0; p < battle::kParticipants; ++p) {
            protocol::MemberInfo info;
            info.index = static_cast<uint8_t>(p);
            info.name = "Player" + std::to_string(p);
            info.atk = info.def = 30;
            info.spd = 40;
            info.weapon1 = 0;
            info.weapon2 = 2;
            Deliver(scene, info);
        }
        for (int base = 0; base < battle::kBases; ++base) {
            Place(scene, battle::kBasesOwner, base, 5000, 100 + base * 100, 450);
        }
        SetGoing(scene, state.range(0) != 0);
        // Labels of the entries reach their textures on the first frame.
        scene.Update();
        int frame = 0;
        const int drawCallsBefore = CGraphics::GetDrawCallCount();
        for (auto _ : state) {
            now += kFrameMilliseconds;
            frameTime.store(now);
            GameInput().Update();
            scene.Update();
            CGraphics::ClearDepth(2.0f);
            if (CGraphics::BeginScene()) {
                scene.Draw();
                CGraphics::EndScene();
            }
            if (++frame == kDumpFrame) {
                state.PauseTiming();
                DumpFrame(state.range(0) != 0);
                state.ResumeTiming();
            }
            if (frame % kRefreshFrames == 0) {
                state.PauseTiming();
                SetGoing(scene, state.range(0) != 0);
                state.ResumeTiming();
            }
        }
        state.counters["draws"] =
            benchmark::Counter(static_cast<double>(CGraphics::GetDrawCallCount() - drawCallsBefore) /
                               static_cast<double>(std::max(frame, 1)));
        currentScene.store(nullptr);
    }
    ReleaseUiResources();
    textFont->Release();
    textFont = nullptr;
    hudFont->Release();
    hudFont = nullptr;
    CApplication::Shutdown();
}

}  // namespace

// Argument 1: every effect running; 0: the units alone, for comparison.
BENCHMARK(BM_BattleFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
