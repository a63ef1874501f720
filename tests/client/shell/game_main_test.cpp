/*
 * Checks what each command line leads to, then runs the program from start to shutdown on
 * offscreen drivers with a small title scene in place of the real one. That scene counts its
 * updates in an atomic, which a second thread polls until it can ask the application to quit. Once
 * Run has returned, the test looks at what the shutdown left behind.
 */
#include "client/shell/game_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "client/shell/client_config.h"
#include "client/shell/network_thread.h"
#include "common/time/millisecond_clock.h"
#include "engine/app/application.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::client {

using engine::CApplication;

namespace {

std::atomic<int> framesSeen{0};

class QuietTitle : public Scene {
public:
    QuietTitle() : Scene(kTitleMusicKey) { sceneSwitchInProgress.store(0, std::memory_order_release); }
    void Update() override { ++framesSeen; }
    void Draw() override {}
    void Receive(const uint8_t*, size_t) override {}
};

TEST(GameMainTest, CommandLineRunsShowsHelpOrRefusesAMissingReplayFile) {
    struct Case {
        std::vector<const char*> argv;
        CommandLine expected;
    };
    const Case cases[] = {
        {.argv = {"Skarn"}, .expected = CommandLine::kRun},
        {.argv = {"Skarn", "--unknown"}, .expected = CommandLine::kRun},
        {.argv = {"Skarn", "--help"}, .expected = CommandLine::kHelpShown},
        {.argv = {"Skarn", "--replay"}, .expected = CommandLine::kRefused},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyCommandLine(static_cast<int>(c.argv.size()), c.argv.data()), c.expected)
            << c.argv.back();
    }
}

TEST(GameMainTest, RunsFramesOfTheTitleAndShutsDownWithoutEverConnecting) {
    skarn::test::UseOffscreenDrivers();
    const SceneFactory saved = RegisterScene(kSceneTitle, []() -> Scene* { return new QuietTitle; });
    // Run holds this thread until the program quits, so the request has to come from another
    // thread started beforehand. If the title never reached three updates, the closer would keep
    // polling and the run would not end.
    std::thread closer([] {
        while (framesSeen.load() < 3) {
            skarn::SleepMilliseconds(5);
        }
        CApplication::Quit();
    });
    const int exitCode = CApplication::Run(nullptr, GameInit, GameMain);
    closer.join();
    // Scene factories outlive the test, so the former one goes back for whatever runs next in this
    // process.
    RegisterScene(kSceneTitle, saved);
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(framesSeen.load(), 3);
    EXPECT_EQ(currentScene.load(), nullptr) << "the scene is gone";
    EXPECT_TRUE(NetworkThreadQuitRequested()) << "the receive thread that never ran was ended";
    EXPECT_STREQ(CApplication::GetTitle(), kClientTitle);
}

}  // namespace

}  // namespace skarn::client
