#pragma once

// Engine-internal: the raw window events that input and text entry listen to. The frame's message pump
// hands every SDL event here.

#include <SDL.h>

#include "engine/input/input.h"

namespace skarn::engine::input {

// What the pump has produced so far: which polled keys are down, the mouse and the window's focus.
struct DeviceState {
    bool keyDown[CInput::kKeyCount] = {};
    // Set by every press and release until the frame takes them, so a tap that goes down and up
    // between two frames is still seen.
    bool wentDown[CInput::kKeyCount] = {};
    bool wentUp[CInput::kKeyCount] = {};
    int mouseX = 0;
    int mouseY = 0;
    bool active = true;
};

const DeviceState& CurrentDeviceState();
// Clears the press and release latches once a frame has read them.
void ClearLatches();

// Key, mouse and focus events update the device state; text, editing and the editing keys go to the
// text input.
void HandleEvent(const SDL_Event& event);

// Forgets every key and button and marks the window active, as at start.
void ResetDeviceState();

// Bring-up: starts text input on the window and listens to the pump's raw events. Shutdown undoes it.
void BringUpInput(SDL_Window* window);
void ShutDownInput();
// Brings input up on the frame's window once it exists (and down once it is gone); called by the
// first input calls of the game, so no step of the frame's bring-up has to know about input.
void FollowWindow();

}  // namespace skarn::engine::input
