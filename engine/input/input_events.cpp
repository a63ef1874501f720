/*
 * Turns SDL events into one shared device state that is polled once a frame, and hands the same
 * events on to text entry. FollowWindow notices when the window changes and brings input up or
 * down; bring-up registers an observer that feeds HandleEvent. A reader takes the state from
 * CurrentDeviceState and then calls ClearLatches, which drops the press and release marks but
 * leaves held keys down.
 */
#include "engine/input/input_events.h"

#include <algorithm>
#include <iterator>

#include "engine/app/platform.h"
#include "engine/input/text_input.h"
#include "engine/input/text_input_device.h"

namespace skarn::engine::input {
namespace {

// Zero means that no observer is registered.
skarn::engine::CallbackHandle observerHandle = 0;
Uint32 followedWindowId = 0;

DeviceState& MutableState() {
    static DeviceState state;
    return state;
}

// The polled key that a scancode stands for, or -1.
int PolledKey(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_Z:
            return CInput::kKeyZ;
        case SDL_SCANCODE_X:
            return CInput::kKeyX;
        case SDL_SCANCODE_C:
            return CInput::kKeyC;
        case SDL_SCANCODE_V:
            return CInput::kKeyV;
        case SDL_SCANCODE_A:
            return CInput::kKeyA;
        case SDL_SCANCODE_S:
            return CInput::kKeyS;
        case SDL_SCANCODE_D:
            return CInput::kKeyD;
        case SDL_SCANCODE_F:
            return CInput::kKeyF;
        case SDL_SCANCODE_Q:
            return CInput::kKeyQ;
        case SDL_SCANCODE_1:
            return CInput::kKeyDigit1;
        case SDL_SCANCODE_LCTRL:
            return CInput::kKeyLeftControl;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return CInput::kKeyEnter;
        case SDL_SCANCODE_BACKSPACE:
            return CInput::kKeyBackspace;
        case SDL_SCANCODE_LSHIFT:
            return CInput::kKeyLeftShift;
        default:
            return -1;
    }
}

int PolledButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return CInput::kMouseLeft;
        case SDL_BUTTON_RIGHT:
            return CInput::kMouseRight;
        default:
            return -1;
    }
}

// The latches are only set here, never cleared, so a tap between two frames leaves keyDown false
// with wentDown and wentUp both true. A negative key, from an input that is not polled, is dropped
// before it can index the arrays.
void SetKey(int key, bool down) {
    if (key < 0) {
        return;
    }
    DeviceState& state = MutableState();
    state.keyDown[key] = down;
    (down ? state.wentDown : state.wentUp)[key] = true;
}

}  // namespace

const DeviceState& CurrentDeviceState() {
    return MutableState();
}

void ClearLatches() {
    DeviceState& state = MutableState();
    std::fill(std::begin(state.wentDown), std::end(state.wentDown), false);
    std::fill(std::begin(state.wentUp), std::end(state.wentUp), false);
}

void ResetDeviceState() {
    MutableState() = DeviceState();
}

void HandleEvent(const SDL_Event& event) {
    DeviceState& state = MutableState();
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            SetKey(PolledKey(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            SetKey(PolledButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
            state.mouseX = event.button.x;
            state.mouseY = event.button.y;
            break;
        case SDL_MOUSEMOTION:
            state.mouseX = event.motion.x;
            state.mouseY = event.motion.y;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                state.active = true;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                state.active = false;
            }
            break;
        default:
            break;
    }
    // Text entry sees every event, including those used above: a press of X marks the polled key
    // and can also cut the selection.
    HandleTextEvent(event);
}

void BringUpInput(SDL_Window* window) {
    // Shutting down first removes an earlier observer; with two registered, each event would be
    // handled twice.
    ShutDownInput();
    ResetDeviceState();
    StartTextInput(window);
    observerHandle = skarn::engine::AddEventObserver([](const SDL_Event& event) {
        HandleEvent(event);
        return false;
    });
}

void FollowWindow() {
    SDL_Window* window = skarn::engine::GetSdlWindow();
    // A new window may reuse the address of an old one; its id is new.
    const Uint32 windowId = window != nullptr ? SDL_GetWindowID(window) : 0;
    // Before the first window both sides are null and 0, so nothing happens. After ShutDownInput
    // the context is null, so a window that still exists is brought up again even though its id is
    // unchanged.
    if (window == CTextInput::GetContext() && windowId == followedWindowId) {
        return;
    }
    followedWindowId = windowId;
    if (window != nullptr) {
        BringUpInput(window);
    } else {
        ShutDownInput();
    }
}

void ShutDownInput() {
    if (observerHandle != 0) {
        skarn::engine::RemoveEventObserver(observerHandle);
        observerHandle = 0;
    }
    StopTextInput();
}

}  // namespace skarn::engine::input
