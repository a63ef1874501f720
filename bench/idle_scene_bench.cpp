// The title and the lobby with nobody touching them, against a bare window of the same size that
// clears and presents every frame: process CPU per second over a fixed number of paced frames, and
// how many frames were shown. Cases and floor take turns in every round.
//
//   idle_scene_bench [frames per round] [rounds]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "bench/client_engine.h"
#include "bench/frame_measure.h"
#include "client/shell/game_main.h"
#include "client/shell/scene.h"
#include "engine/app/application.h"
#include "engine/dialog/dialog_attach.h"
#include "engine/graphics/graphics.h"

using skarn::client::CreateScene;
using skarn::client::currentScene;
using skarn::client::DestroyCurrentScene;
using skarn::client::kFramesPerSecond;
using skarn::client::kSceneLobby;
using skarn::client::kSceneTitle;
using skarn::client::kScreenHeight;
using skarn::client::kScreenWidth;
using skarn::client::RunFrame;
using skarn::engine::CApplication;
using skarn::engine::CGraphics;
namespace dialog = skarn::engine::dialog;

namespace {

using skarn::bench::FrameSamples;

constexpr int kDefaultFramesPerRound = 180;
constexpr int kDefaultRounds = 2;
// Frames before measuring: the dialogs appear and settle.
constexpr int kWarmUpFrames = 30;
constexpr uint32_t kFloorColour = 0xFF3A6EA5;

// A row of the report: its label and the number handed to CreateScene.
struct IdleCase {
    const char* name;
    int scene;
};

// main keeps its results in an array of the same length and order, so a scene added here is
// measured and printed without further changes.
constexpr IdleCase kCases[] = {{"title", kSceneTitle}, {"lobby", kSceneLobby}};

// Calls the same Update as SceneFrame, so the ratio to the floor sets RunFrame against a plain
// clear and present.
void FloorFrame() {
    CApplication::Update();
    CGraphics::ClearTarget(kFloorColour);
    CGraphics::Present();
}

void SceneFrame() {
    CApplication::Update();
    RunFrame();
}

struct Measured {
    FrameSamples samples;
    // Summed over rounds and kept apart from samples.Frames(), which counts calls of the frame
    // function whether or not they presented anything.
    int presented = 0;
};

// Process CPU time as a share of wall time: 90 ms over 3 seconds gives 0.03, printed as 3.0%.
// Several busy threads can take it above 1.
double CpuShare(const FrameSamples& samples) {
    return samples.elapsedSeconds > 0 ? samples.processCpuMs / 1000.0 / samples.elapsedSeconds : 0;
}

void PrintLine(const char* name, const Measured& measured, const Measured& floor) {
    const double share = CpuShare(measured.samples);
    const double floorShare = std::max(CpuShare(floor.samples), 1e-9);
    std::printf(
        "%-8s %7d %9.1f%% %9.1f%% %9d %8.3f\n", name, measured.samples.Frames(), share * 100.0,
        measured.samples.threadCpuMs / 1000.0 / std::max(measured.samples.elapsedSeconds, 1e-9) * 100.0,
        measured.presented, share / floorShare);
}

bool BringUp() {
    CApplication::SetFrameRate(kFramesPerSecond);
    CApplication::SetCursorVisible(true);
    return skarn::bench::BringUpClientEngine(kScreenWidth, kScreenHeight);
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, which is raised to 1; the default applies only
    // when the argument is absent.
    const int frames = argc > 1 ? std::max(std::atoi(argv[1]), 1) : kDefaultFramesPerRound;
    const int rounds = argc > 2 ? std::max(std::atoi(argv[2]), 1) : kDefaultRounds;
    if (!BringUp()) {
        return 1;
    }
    Measured floor;
    Measured cases[std::size(kCases)];
    // The warm-up goes into samples that are thrown away. The presented count is read after it, so
    // that both figures cover the same frames, and into keeps adding up from round to round: two
    // rounds of 180 make 360.
    const auto measure = [frames](void (*frame)(), Measured& into) {
        FrameSamples warmUp;
        skarn::bench::MeasureFrames(kWarmUpFrames, frame, warmUp);
        const int presentedBefore = CGraphics::GetPresentedFrameCount();
        skarn::bench::MeasureFrames(frames, frame, into.samples);
        into.presented += CGraphics::GetPresentedFrameCount() - presentedBefore;
    };
    for (int round = 0; round < rounds; ++round) {
        measure(FloorFrame, floor);
        for (size_t i = 0; i < std::size(kCases); ++i) {
            // Host first, then the scene, and the reverse on the way out, so the scene lives
            // entirely within the host's attachment. Each round builds its scene anew.
            dialog::AttachDialogHost();
            // Neither SceneFrame nor DestroyCurrentScene takes a scene as an argument; this global
            // is how they are given one.
            currentScene.store(CreateScene(kCases[i].scene));
            measure(SceneFrame, cases[i]);
            DestroyCurrentScene();
            dialog::DetachDialogHost();
        }
    }
    std::printf(
        "idle scenes, %dx%d at %d frames a second, %d rounds of %d frames per case (after %d "
        "warm-up frames)\n",
        kScreenWidth, kScreenHeight, kFramesPerSecond, rounds, frames, kWarmUpFrames);
    std::printf("%-8s %7s %10s %10s %9s %8s\n", "case", "frames", "proc cpu", "main cpu", "presented",
                "x floor");
    // The floor measured against itself shows 1.000 in the last column, as the reference for the
    // rows below.
    PrintLine("floor", floor, floor);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        PrintLine(kCases[i].name, cases[i], floor);
    }
    skarn::bench::ShutDownClientEngine();
    return 0;
}
