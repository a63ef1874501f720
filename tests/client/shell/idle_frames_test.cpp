// The game's frame loop on the real engine and dialog host: screens that only show dialogs are drawn
// and shown only when something on them may have changed; the battle draws every frame.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "client/scenes/lobby_dialog.h"
#include "client/scenes/scene_lobby.h"
#include "client/shell/game_main.h"
#include "common/protocol/messages.h"
#include "engine/app/application.h"
#include "engine/app/redraw_schedule.h"
#include "engine/dialog/dialog_attach.h"
#include "engine/dialog/dialog_host.h"
#include "engine/graphics/graphics.h"
#include "tests/client/scenes/scene_fixture.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/engine/dialog/dialog_driver.h"
#include "tests/support/temp_dir.h"

namespace skarn::client {

namespace {

namespace dialog = engine::dialog;
using dialog::DialogHost;
using engine::CApplication;
using engine::CGraphics;
using engine::RedrawSchedule;
namespace DeviceFlags = engine::DeviceFlags;

// More frames than anything settles in.
constexpr int kSettle = 2 * RedrawSchedule::kSettleFrames + 2;
constexpr int kIdleFrames = 30;

class AlwaysDrawn : public Scene {
public:
    AlwaysDrawn() : Scene(nullptr) {}
    void Update() override {}
    void Draw() override { CGraphics::ClearTarget(0xFF000000); }
    void Receive(const uint8_t*, size_t) override {}
};

// The window, devices and dialog host are started once for the whole suite, while each test builds
// its own scene and loses it in TearDown. Tests therefore judge the engine by differences and
// settle it first, since counters and pending redraws carry over from one test to the next.
class IdleFramesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        skarn::test::UseOffscreenDrivers();
        CApplication::SetScreenSize(kScreenWidth, kScreenHeight);
        CApplication::SetWindowed(true);
        CApplication::SetCursorVisible(true);
        CApplication::SetDevices(DeviceFlags::kGraphics | DeviceFlags::kInput);
        started_ = CApplication::CreateWindowAndDevices();
        // The dialog host is attached only to an engine that started; otherwise SetUp fails each
        // test with the reason.
        if (started_) {
            dialog::AttachDialogHost();
        }
    }
    static void TearDownTestSuite() {
        dialog::DetachDialogHost();
        CApplication::Shutdown();
    }

    void SetUp() override {
        ASSERT_TRUE(started_) << "no OpenGL 3.3 core context on the offscreen video driver";
        // A scene change still pending from an earlier test must not act on the scene this one is
        // about to open.
        pendingSceneId.store(kNoSceneChange);
    }
    void TearDown() override { DestroyCurrentScene(); }

    // Runs frames as the game's loop does; how many of them were shown.
    static int GameFrames(int count) {
        // The presented count runs on across tests, so only its growth over these frames says
        // anything.
        const int before = CGraphics::GetPresentedFrameCount();
        for (int i = 0; i < count; ++i) {
            CApplication::Update();
            RunFrame();
        }
        return CGraphics::GetPresentedFrameCount() - before;
    }

    SceneLobby& OpenLobby() {
        lobby_ = new SceneLobby(net_, folder_.Path());
        // Opening the lobby asks for redraws of its own. Running them out here means that a frame
        // shown later was caused by the test's own step.
        GameFrames(kSettle);
        return *lobby_;
    }
    template <typename Message>
    void Receive(const Message& message) {
        // The message is encoded and delivered as raw bytes, so the lobby decodes it just as it
        // would one from the server.
        const protocol::Bytes bytes = protocol::Encode(message);
        DeliverToCurrentScene(bytes.data(), bytes.size());
    }
    std::string Text(int id) { return DialogHost().GetText(lobby_->DialogWindow(), id); }

    scenes_test::SentMessages net_;
    skarn::test::TempDir folder_;
    SceneLobby* lobby_ = nullptr;

private:
    static bool started_;
};

bool IdleFramesTest::started_ = false;

TEST_F(IdleFramesTest, IdleLobbyShowsNothingAndAKeepAliveChangesNothingButIsStillAnswered) {
    OpenLobby();
    EXPECT_EQ(GameFrames(kIdleFrames), 0);
    Receive(protocol::KeepAlive{});
    EXPECT_EQ(GameFrames(kIdleFrames), 0);
    // Counting the reply shows that the message was handled, not dropped, although no frame was
    // shown for it.
    EXPECT_EQ(net_.All<protocol::KeepAlive>(protocol::KeepAlive::kOpcode).size(), 1u);
}

TEST_F(IdleFramesTest, ReceivedChatLineIsShownInTheNextFrameThenTheLobbyIsIdleAgain) {
    OpenLobby();
    protocol::ChatLine line;
    line.name = "abc";
    line.kind = protocol::kChatToEverybody;
    line.text = "hello";
    Receive(line);
    EXPECT_EQ(GameFrames(1), 1);
    EXPECT_EQ(Text(lobby_dialog::kChatLog), "abc : hello\r\n");
    // One change may be drawn for several settling frames, but no more than kSettleFrames; the
    // second run then has to be completely still.
    EXPECT_LE(GameFrames(kIdleFrames), RedrawSchedule::kSettleFrames);
    EXPECT_EQ(GameFrames(kIdleFrames), 0);
}

TEST_F(IdleFramesTest, TypedCharacterIsShownInTheNextFrameAndTheCaretBlinksAFewTimesASecond) {
    OpenLobby();
    ASSERT_TRUE(skarn::test::ClickControl(lobby_->DialogWindow(), lobby_dialog::kChatInput));
    // The click redraws the dialog too. Letting that settle leaves the typed character as the
    // cause of the next frame shown.
    GameFrames(kSettle);
    SDL_Event typed = skarn::test::TextInputEvent("x");
    SDL_PushEvent(&typed);
    EXPECT_EQ(GameFrames(1), 1);
    EXPECT_EQ(Text(lobby_dialog::kChatInput), "x");

    // Typing holds the caret for a while; then it shows for 0.8 s and hides for 0.4 s.
    constexpr int kBlinkFrames = 120;
    const auto start = std::chrono::steady_clock::now();
    const int shown = GameFrames(kBlinkFrames);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The settling frames of the typed character alone can't reach this count, so at least one
    // more frame must come from the caret.
    EXPECT_GE(shown, RedrawSchedule::kSettleFrames + 1) << "the caret blinked at least once";
    // The caret changes twice in each 1.2 s cycle, about 1.7 times a second, and the limit allows
    // 2. If the frames took 2.4 s, the product 4.8 is cut to 4, giving kSettleFrames + 6 at most.
    EXPECT_LE(shown, RedrawSchedule::kSettleFrames + 2 + static_cast<int>(seconds * 2.0))
        << "over " << seconds << " s";
}

TEST_F(IdleFramesTest, ExposedWindowIsDrawnAgain) {
    OpenLobby();
    // The lobby must be idle beforehand, or a leftover redraw could pass for the answer to the
    // exposed event.
    ASSERT_EQ(GameFrames(kIdleFrames), 0);
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    EXPECT_GE(GameFrames(1), 1);
}

TEST_F(IdleFramesTest, SceneThatDrawsEveryFrameIsShownEveryFrame) {
    new AlwaysDrawn;
    GameFrames(kSettle);
    EXPECT_EQ(GameFrames(kIdleFrames), kIdleFrames);
}

// Drives the schedule without an engine: the argument of TakeFrame is the clock in milliseconds,
// so the test can pick any moment, including the wrap.
TEST(RedrawScheduleTest, RequestDrawsTheSettlingFramesAndATimeAskedForDrawsOnceWhenReached) {
    RedrawSchedule schedule;
    for (int i = 0; i < RedrawSchedule::kSettleFrames; ++i) {
        EXPECT_TRUE(schedule.TakeFrame(0)) << "the first frames show the screen";
    }
    EXPECT_FALSE(schedule.TakeFrame(0));
    schedule.Request();
    // A request brings back the full number of settling frames, even after they have been used up.
    for (int i = 0; i < RedrawSchedule::kSettleFrames; ++i) {
        EXPECT_TRUE(schedule.TakeFrame(1));
    }
    EXPECT_FALSE(schedule.TakeFrame(1));

    schedule.RequestAt(500);
    schedule.RequestAt(800);
    EXPECT_FALSE(schedule.TakeFrame(499));
    EXPECT_TRUE(schedule.TakeFrame(516)) << "the earlier time wins";
    // The request for 800 was dropped in favour of 500 and not queued behind it, so 900 finds
    // nothing left to draw.
    EXPECT_FALSE(schedule.TakeFrame(900)) << "and is taken once";

    // Across the wrap of the millisecond clock.
    schedule.RequestAt(5);
    // 0xFFFFFFF0 lies 21 ms before 5 on a 32-bit clock that wraps. A plain comparison would take
    // it as long past 5 and draw too early, so the times have to be compared by their wrapped
    // difference.
    EXPECT_FALSE(schedule.TakeFrame(0xFFFFFFF0u));
    EXPECT_TRUE(schedule.TakeFrame(6));
}

}  // namespace

}  // namespace skarn::client
