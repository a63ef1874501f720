/*
 * Drives the input object with synthetic SDL events and checks the key, mouse and wheel states it
 * reports frame by frame. An event is pushed to SDL's queue, the message pump hands it to the
 * engine, and Update then turns what arrived into that frame's states. Wheel and last-key values
 * take another path, through message hooks that latch them into the same object. That object
 * outlives the single test, so the setup brings it back to rest before a test body runs.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/app/platform.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/support/sdl_events.h"

namespace skarn::engine {

namespace {

// The game's input object, as the client keeps it: one for the whole program.
CInput& GameInputForTests() {
    // Built on the first call and shared by the hooks and the fixture; the hook lambdas capture
    // nothing and reach it through this function.
    static CInput input;
    return input;
}

class InputTest : public skarn::test::OffscreenEngineTest {
protected:
    // The game's wheel and key hooks; the frame forgets its hooks when it shuts down.
    static void SetUpTestSuite() {
        OffscreenEngineTest::SetUpTestSuite();
        CApplication::AddMessageHook(WindowMessage::kMouseWheel, [](uintptr_t wParam, intptr_t) {
            // The high word of wParam holds the signed wheel delta. It is narrowed to 16 bits
            // before the sign is read, so 0xFF88 becomes -120 and is latched as 120.
            GameInputForTests().SetWheelLatch(-static_cast<int16_t>(static_cast<uint16_t>(wParam >> 16)));
        });
        CApplication::AddMessageHook(WindowMessage::kKeyDown, [](uintptr_t wParam, intptr_t) {
            GameInputForTests().SetLastKeyLatch(static_cast<uint8_t>(wParam & 0xFF));
        });
    }

    void SetUp() override {
        OffscreenEngineTest::SetUp();
        CGraphics::EndScene();
        input_.Update();
        Pump();
        Settle();
    }

    static void Push(SDL_Event event) {
        // SDL_Event is a union, and its window, key, mouse button and wheel events keep windowID
        // at the same offset, so this one assignment addresses whichever kind is pushed.
        event.key.windowID = SDL_GetWindowID(skarn::engine::GetSdlWindow());
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    static void Key(SDL_Scancode scancode, bool down) {
        Push(skarn::test::KeyEvent(SDL_GetKeyFromScancode(scancode), scancode, KMOD_NONE, down));
    }
    static void Button(Uint8 button, bool down, int x, int y) {
        Push(skarn::test::MouseButtonEvent(button, down, x, y, 0));
    }
    static void Focus(bool gained) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Push(event);
    }
    static void Wheel(int notches) { Push(skarn::test::WheelEvent(notches)); }
    static void Pump() { skarn::engine::PumpMessages(); }
    // Frames until every key of an earlier test reads up.
    void Settle() {
        Focus(true);
        for (const SDL_Scancode key : {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_LCTRL}) {
            Key(key, false);
        }
        Button(SDL_BUTTON_LEFT, false, 0, 0);
        Pump();
        input_.Update();
        input_.Update();
    }
    // The pump must run before Update, or the events just pushed would count for the following
    // frame. Returns the state of Z; other keys are read from input_ afterwards.
    int Frame() {
        Pump();
        input_.Update();
        return input_.GetKeyState(CInput::kKeyZ);
    }

    CInput& input_ = GameInputForTests();
};

TEST_F(InputTest, HeldKeyReadsPressedHeldHeldReleasedUp) {
    Key(SDL_SCANCODE_Z, true);
    EXPECT_EQ(Frame(), CInput::kPressed);
    EXPECT_TRUE(input_.Check(CInput::kKeyZ, CInput::kPressed));
    EXPECT_EQ(Frame(), CInput::kHeld);
    EXPECT_EQ(Frame(), CInput::kHeld);
    Key(SDL_SCANCODE_Z, false);
    EXPECT_EQ(Frame(), CInput::kReleased);
    EXPECT_EQ(Frame(), CInput::kUp);
    EXPECT_EQ(input_.GetLastKey(), 0);
}

TEST_F(InputTest, PressesAndReleasesBetweenFramesAreSeenOnce) {
    struct Case {
        const char* what;
        std::vector<bool> before;   // one event per entry, frames apart
        std::vector<bool> between;  // all in the pump before the checked frames
        std::vector<int> states;
    };
    // A press seen since the last frame wins over the key's final position: a tap reads pressed
    // although the key is already up, and its release shows one frame later. A repeat of a key
    // already held is no new press.
    const Case cases[] = {
        {"tap", {}, {true, false}, {CInput::kPressed, CInput::kReleased, CInput::kUp}},
        {"release and press while held", {true}, {false, true}, {CInput::kPressed, CInput::kHeld}},
        {"key repeat while held", {true}, {true, true}, {CInput::kHeld, CInput::kHeld}},
        {"press and release twice", {}, {true, false, true, false}, {CInput::kPressed, CInput::kReleased}},
    };
    for (const Case& c : cases) {
        // The case before may have left Z down, as "release and press while held" does.
        Settle();
        for (const bool down : c.before) {
            Key(SDL_SCANCODE_Z, down);
            Frame();
        }
        for (const bool down : c.between) {
            Key(SDL_SCANCODE_Z, down);
        }
        for (const int state : c.states) {
            EXPECT_EQ(Frame(), state) << c.what;
        }
    }
}

TEST_F(InputTest, AMouseTapBetweenFramesReadsPressedThenReleasedAtItsPosition) {
    Button(SDL_BUTTON_LEFT, true, 200, 100);
    Button(SDL_BUTTON_LEFT, false, 200, 100);
    Frame();
    EXPECT_TRUE(input_.Check(CInput::kMouseLeft, CInput::kPressed));
    EXPECT_EQ(input_.GetMouseX(), 200);
    Frame();
    EXPECT_TRUE(input_.Check(CInput::kMouseLeft, CInput::kReleased));
    Frame();
    EXPECT_TRUE(input_.Check(CInput::kMouseLeft, CInput::kUp));
}

TEST_F(InputTest, MouseButtonsAndPositionArePolled) {
    Button(SDL_BUTTON_RIGHT, true, 123, 45);
    Frame();
    EXPECT_TRUE(input_.Check(CInput::kMouseRight, CInput::kPressed));
    EXPECT_TRUE(input_.Check(CInput::kMouseLeft, CInput::kUp));
    EXPECT_EQ(input_.GetMouseX(), 123);
    EXPECT_EQ(input_.GetMouseY(), 45);
    // No motion event is pushed, so the new position comes from the button event itself.
    Button(SDL_BUTTON_RIGHT, false, 130, 50);
    Frame();
    EXPECT_TRUE(input_.Check(CInput::kMouseRight, CInput::kReleased));
    EXPECT_EQ(input_.GetMouseX(), 130);
}

// The latch is overwritten, not summed: two notches give 120 rather than 240, and a frame without
// a wheel event reads 0.
TEST_F(InputTest, TwoWheelNotchesInOnePumpLeaveTheLastValue) {
    Wheel(-1);
    Wheel(-1);
    Frame();
    EXPECT_EQ(input_.GetWheel(), 120);
    Frame();
    EXPECT_EQ(input_.GetWheel(), 0);
    Wheel(1);
    Frame();
    EXPECT_EQ(input_.GetWheel(), -120);
}

TEST_F(InputTest, LastKeyLatchHoldsForOneFrame) {
    Key(SDL_SCANCODE_X, true);
    Key(SDL_SCANCODE_Z, true);
    Frame();
    EXPECT_EQ(input_.GetLastKey(), 'Z');
    Frame();
    EXPECT_EQ(input_.GetLastKey(), 0);
}

TEST_F(InputTest, ConsumedFlagSilencesEveryQueryUntilTheNextUpdate) {
    Key(SDL_SCANCODE_Z, true);
    Frame();
    input_.SetConsumed();
    for (int key = 0; key < CInput::kKeyCount; ++key) {
        for (int state = 0; state < 4; ++state) {
            EXPECT_FALSE(input_.Check(key, state)) << key << " " << state;
        }
    }
    // Update clears the flag. Z reads held, not pressed, so key tracking went on while the queries
    // were silenced.
    Frame();
    EXPECT_FALSE(input_.IsConsumed());
    EXPECT_TRUE(input_.Check(CInput::kKeyZ, CInput::kHeld));
    // kKeyCount is one past the last key; such an index answers false even when asked for kUp.
    EXPECT_FALSE(input_.Check(CInput::kKeyCount, CInput::kUp));
}

TEST_F(InputTest, InactiveWindowReadsZerosAndAHeldKeyIsPressedAgainOnReturn) {
    Key(SDL_SCANCODE_Z, true);
    Key(SDL_SCANCODE_LCTRL, true);
    EXPECT_EQ(Frame(), CInput::kPressed);
    Focus(false);
    // Losing focus goes straight from pressed to up, with no released frame between.
    EXPECT_EQ(Frame(), CInput::kUp);
    EXPECT_EQ(input_.GetKeyState(CInput::kKeyLeftControl), CInput::kUp);
    EXPECT_EQ(Frame(), CInput::kUp);
    Focus(true);
    // No key event was pushed since the focus change; the keys are still down, and that counts as
    // a new press.
    EXPECT_EQ(Frame(), CInput::kPressed);
    EXPECT_EQ(input_.GetKeyState(CInput::kKeyLeftControl), CInput::kPressed);
}

}  // namespace

}  // namespace skarn::engine
