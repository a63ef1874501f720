// The battle frame as a player sees it: the scene's update and draw, presenting the frame and waiting
// for the renderer to finish, at the heaviest the battle gets (twenty participants with all sixty
// slots on screen). Cases: the units alone, every effect running, and every effect with the chat box
// drawing five pieces of text. A floor, a bare window of the same size that clears, presents and
// waits, takes turns with the cases in every round; each case is printed as a ratio to it.
//
//   battle_frame_bench [frames per round] [rounds]
// SKARN_BENCH_FRAME_DUMP=prefix writes one frame of each case as raw ARGB (prefix.units, ...), to
// compare renderers and changes byte for byte; compare runs with the same arguments, as the frames
// before the dump decide what it shows.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/client_engine.h"
#include "bench/frame_measure.h"
#include "client/battle/battle_state.h"
#include "client/battle/scene_battle.h"
#include "client/shell/scene.h"
#include "client/ui/dlg_chat2.h"
#include "common/protocol/messages.h"
#include "engine/app/application.h"
#include "engine/app/platform.h"
#include "engine/graphics/graphics.h"
#include "engine/input/input.h"
#include "engine/input/text_input.h"

using skarn::client::Battle;
using skarn::client::BattleStart;
using skarn::client::GameInput;
using skarn::client::Scene;
using skarn::client::SceneBattle;
namespace battle = skarn::client::battle;
using skarn::client::currentScene;
using skarn::client::frameTime;
using skarn::client::UITextBox;
using skarn::engine::CGraphics;
using skarn::engine::CTextInput;
using skarn::engine::Rect;

namespace {

namespace protocol = skarn::protocol;
using skarn::bench::FrameSamples;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrameMilliseconds = 16;
// Effects and missiles run out; the battle is set going again this often.
constexpr int kRefreshFrames = 120;
// Frames of each case before measuring: labels reach their textures, the first programs are built.
constexpr int kWarmUpFrames = 30;
constexpr int kDefaultFramesPerRound = 240;
constexpr int kDefaultRounds = 3;
// The frame of the first round that is dumped.
constexpr int kDumpFrame = 60;
constexpr uint32_t kFloorColour = 0xFF3A6EA5;

enum class Case { kUnits, kEffects, kEffectsAndText };

const char* CaseName(Case which) {
    switch (which) {
        case Case::kUnits:
            return "units";
        case Case::kEffects:
            return "effects";
        default:
            return "effects+text";
    }
}

void DumpBackBuffer(const std::string& suffix) {
    const char* prefix = std::getenv("SKARN_BENCH_FRAME_DUMP");
    if (prefix == nullptr) {
        return;
    }
    const std::vector<uint32_t> pixels = CGraphics::ReadPixels(Rect{0, 0, kWidth, kHeight});
    const std::string path = std::string(prefix) + "." + suffix;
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

void StartBattle() {
    BattleStart start;
    start.localIndex = 0;
    start.channelName = "Bench";
    start.teamNames = {"Blue", "Red", "Green", "Pink"};
    start.maxEn = 500;
    start.weaponTable = {18, 120, 20, 14, 220, 16, 0, 0};
    start.weapon2Type = 2;
    Battle().Start(start);
}

void AddMembers(Scene& scene) {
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
}

// A line being typed with part of it selected and an input-method composition with a target clause:
// the box draws the text before the selection, the selection, and the composition's three parts.
void TypeIntoChatBox(SceneBattle& scene) {
    UITextBox& box = scene.ChatDialog().chatBox;
    box.SetFocus(true);
    for (const char* c = "attack the northern base"; *c != '\0'; ++c) {
        CTextInput::InsertChar(static_cast<unsigned char>(*c));
    }
    constexpr int kSelected = 8;
    for (int i = 0; i < kSelected; ++i) {
        CTextInput::MoveLeft(false);
    }
    for (int i = 0; i < kSelected; ++i) {
        CTextInput::MoveRight(true);
    }
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    std::snprintf(event.edit.text, sizeof event.edit.text, "%s", "\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98");
    event.edit.start = 1;
    event.edit.length = 1;
    SDL_PushEvent(&event);
    skarn::engine::PumpMessages();
}

void PresentAndWait() {
    CGraphics::Present();
    CGraphics::Finish();
}

void FloorFrame() {
    CGraphics::ClearTarget(kFloorColour);
    PresentAndWait();
}

class BattleCase {
public:
    explicit BattleCase(Case which) : which_(which) {
        StartBattle();
        frameTime.store(now_);
        scene_ = std::make_unique<SceneBattle>();
        AddMembers(*scene_);
        SetGoing(*scene_, Effects());
        if (which_ == Case::kEffectsAndText) {
            TypeIntoChatBox(*scene_);
        }
    }
    ~BattleCase() {
        scene_.reset();
        currentScene.store(nullptr);
    }
    BattleCase(const BattleCase&) = delete;
    BattleCase& operator=(const BattleCase&) = delete;

    void Frame() {
        now_ += kFrameMilliseconds;
        frameTime.store(now_);
        GameInput().Update();
        scene_->Update();
        CGraphics::ClearDepth(2.0f);
        if (CGraphics::BeginScene()) {
            scene_->Draw();
            CGraphics::EndScene();
        }
        PresentAndWait();
        ++frame_;
    }
    // What the network would have delivered meanwhile, and the dump; not part of the frame.
    void Between() {
        if (frame_ == kDumpFrame && dump_) {
            DumpBackBuffer(CaseName(which_));
        }
        if (frame_ % kRefreshFrames == 0) {
            SetGoing(*scene_, Effects());
        }
    }
    void DumpOnce() { dump_ = true; }

private:
    bool Effects() const { return which_ != Case::kUnits; }

    Case which_;
    std::unique_ptr<SceneBattle> scene_;
    uint32_t now_ = 100000;
    int frame_ = 0;
    bool dump_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(std::atoi(argv[1]), 1) : kDefaultFramesPerRound;
    const int rounds = argc > 2 ? std::max(std::atoi(argv[2]), 1) : kDefaultRounds;
    if (!skarn::bench::BringUpClientEngine(kWidth, kHeight)) {
        return 1;
    }
    skarn::bench::CountMainThreadAllocations();
    constexpr Case kCases[] = {Case::kUnits, Case::kEffects, Case::kEffectsAndText};
    FrameSamples floor;
    FrameSamples cases[std::size(kCases)];
    FrameSamples warmUp[std::size(kCases)];
    for (int round = 0; round < rounds; ++round) {
        FrameSamples floorWarmUp;
        skarn::bench::MeasureFrames(kWarmUpFrames, FloorFrame, floorWarmUp);
        skarn::bench::MeasureFrames(frames, FloorFrame, floor);
        for (size_t i = 0; i < std::size(kCases); ++i) {
            BattleCase battle(kCases[i]);
            if (round == 0) {
                battle.DumpOnce();
            }
            const auto frame = [&] { battle.Frame(); };
            const auto between = [&] { battle.Between(); };
            skarn::bench::MeasureFrames(kWarmUpFrames, frame, warmUp[i], between);
            skarn::bench::MeasureFrames(frames, frame, cases[i], between);
        }
    }
    std::printf(
        "battle frame, %dx%d, %d rounds of %d frames per case (after %d warm-up frames); "
        "times per frame, present and glFinish included\n",
        kWidth, kHeight, rounds, frames, kWarmUpFrames);
    skarn::bench::PrintBattleHeader();
    skarn::bench::PrintBattleLine("floor", floor, floor);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        skarn::bench::PrintBattleLine(CaseName(kCases[i]), cases[i], floor);
    }
    for (size_t i = 0; i < std::size(kCases); ++i) {
        std::printf("warm-up %-16s first frame %.2f ms, slowest %.2f ms, programs built %lld\n",
                    CaseName(kCases[i]), warmUp[i].wallMs.front(),
                    *std::max_element(warmUp[i].wallMs.begin(), warmUp[i].wallMs.end()),
                    static_cast<long long>(warmUp[i].programsBuilt));
    }
    skarn::bench::ShutDownClientEngine();
    return 0;
}
