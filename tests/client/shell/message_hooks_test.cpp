/*
 * Feeds synthetic SDL key and wheel events through the engine's message pump and checks what the
 * game's input object reports afterwards. The hooks are installed once for the suite by GameInit,
 * after the engine itself is up. Each test pushes events, runs one frame to read the value, then
 * runs a second without events to see it return to zero.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "client/shell/game_main.h"
#include "engine/app/platform.h"
#include "engine/input/input.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/support/sdl_events.h"

namespace skarn::client {

using engine::CGraphics;

namespace {

class MessageHooksTest : public skarn::test::OffscreenEngineTest {
protected:
    static void SetUpTestSuite() {
        OffscreenEngineTest::SetUpTestSuite();
        // The game's hooks on the running engine; GameInit's other settings apply to a later window.
        GameInit();
    }
    void SetUp() override {
        OffscreenEngineTest::SetUp();
        CGraphics::EndScene();
        // Takes in events left over from start-up or an earlier test, so that they aren't read as
        // this test's input.
        Frame();
    }

    // The pump that runs the hooks, then the input update that publishes what they stored.
    static void Frame() {
        skarn::engine::PumpMessages();
        GameInput().Update();
    }

    // Press and release reach the same pump, so the key is already up when the test reads it;
    // GetLastKey must report the press all the same.
    static void PushKey(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers) {
        SDL_Event event = skarn::test::KeyEvent(key, scancode, modifiers, true);
        SDL_PushEvent(&event);
        event = skarn::test::KeyEvent(key, scancode, modifiers, false);
        SDL_PushEvent(&event);
    }
};

TEST_F(MessageHooksTest, KeysReachTheGameForOneFrameAndF10IsTheOnlySystemKey) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scancode;
        uint16_t modifiers;
        uint8_t expected;
    };
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 'A'},
        {SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, 0x79},
        {SDLK_F10, SDL_SCANCODE_F10, KMOD_LALT, 0x79},
        {SDLK_x, SDL_SCANCODE_X, KMOD_LALT, 0},
    };
    for (const Case& c : cases) {
        PushKey(c.key, c.scancode, c.modifiers);
        Frame();
        EXPECT_EQ(GameInput().GetLastKey(), c.expected) << c.key;
        Frame();
        EXPECT_EQ(GameInput().GetLastKey(), 0) << "one frame only";
    }
}

TEST_F(MessageHooksTest, OneWheelNotchIsWorth120ForOneFrame) {
    for (int notch : {1, -1}) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notch;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&event);
        Frame();
        // SDL counts a notch away from the user as positive, while the game reads it as negative:
        // y = 1 gives -120 and y = -1 gives 120.
        EXPECT_EQ(GameInput().GetWheel(), -120 * notch) << "a notch away from the user reads -120";
        Frame();
        EXPECT_EQ(GameInput().GetWheel(), 0);
    }
}

}  // namespace

}  // namespace skarn::client
