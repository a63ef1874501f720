#pragma once

// The battle widgets on the real engine: the offscreen window, the game's own message hooks and input
// object, the text font and the shared UI resources, with SDL events injected the way a user's input
// arrives and a battle whose sends are recorded.

#include <SDL.h>

#include <string>
#include <vector>

#include "client/battle/battle_state.h"
#include "tests/client/battle/battle_fixture.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::test {
using client::RecordingNetClient;

class UiTest : public OffscreenEngineTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A battle with the local player at index 0 and the given team names; fleet 0 exists.
    void StartBattle(const std::vector<std::string>& teamNames = {"Blue", "Red", "Green", "Pink"});

    // One frame's input: the pump (hooks and text input), then the input update.
    static void Frame();
    static void MoveMouse(int x, int y);
    static void Button(bool down, int x, int y);
    // Press and release in two frames, running the given update after each.
    template <typename Update>
    static void Click(int x, int y, Update update) {
        Button(true, x, y);
        Frame();
        update();
        Button(false, x, y);
        Frame();
        update();
    }
    // Press and release within one pump, as a touchpad tap arrives, then two frames with the update.
    template <typename Update>
    static void TapClick(int x, int y, Update update) {
        Button(true, x, y);
        Button(false, x, y);
        Frame();
        update();
        Frame();
        update();
    }
    static void Key(SDL_Scancode scancode, bool down, Uint16 modifiers = KMOD_NONE);
    // Down and up within one pump: the key of the next frame.
    static void Tap(SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE);
    // Text as the input method delivers it.
    static void Type(const char* utf8);
    // Plain characters as key presses, the way they arrive while the input method is off.
    static void TypeKeys(const char* ascii);
    static void Wheel(int notches);
    // The input method's composition: the text with a target clause (length 0 for none).
    static void Compose(const char* utf8, int start, int length);

    RecordingNetClient net;

private:
    static void Push(SDL_Event event);
};

}  // namespace skarn::test
