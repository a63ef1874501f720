#pragma once

// Drives the dialog host through the real application pump and window: frames, clicks and typing
// as SDL events, the way a user's input arrives.

#include <SDL.h>

#include <functional>

#include "engine/app/platform.h"
#include "engine/dialog/dialog_renderer.h"
#include "engine/graphics/graphics.h"
#include "tests/support/sdl_events.h"

namespace skarn::test {
using engine::CGraphics;
namespace dialog = engine::dialog;

// One frame: the pump (events, queued tasks, notifications), then the dialogs drawn and shown.
inline bool DialogFrame() {
    const bool running = skarn::engine::PumpMessages();
    CGraphics::Present();
    return running;
}

inline void DialogFrames(int count) {
    for (int i = 0; i < count; ++i) {
        DialogFrame();
    }
}

// Runs frames until the condition holds, at most limit of them.
inline bool DialogFramesUntil(const std::function<bool()>& condition, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
        if (condition()) {
            return true;
        }
        if (!DialogFrame()) {
            return condition();
        }
    }
    return condition();
}

inline void PushMouse(uint32_t type, float x, float y) {
    const int pixelX = static_cast<int>(x);
    const int pixelY = static_cast<int>(y);
    SDL_Event event = type == SDL_MOUSEMOTION
                          ? MouseMotionEvent(pixelX, pixelY)
                          : MouseButtonEvent(SDL_BUTTON_LEFT, type == SDL_MOUSEBUTTONDOWN, pixelX, pixelY, 1);
    SDL_PushEvent(&event);
}

// Queues a whole click at a point: the next frames see the press and then the release.
inline void PushClick(float x, float y) {
    PushMouse(SDL_MOUSEMOTION, x, y);
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
}

// Where a control was drawn, at its centre; the dialog is drawn first if it was not yet.
inline bool ControlCentre(unsigned dialog, int id, float& x, float& y, float across = 0.5f) {
    float rectangle[4] = {};
    if (!DialogFramesUntil([&] { return dialog::ControlRectangle(dialog, id, rectangle); }, 10)) {
        return false;
    }
    x = rectangle[0] + (rectangle[2] - rectangle[0]) * across;
    y = (rectangle[1] + rectangle[3]) / 2;
    return true;
}

// Moves to the control, presses and releases it over three frames.
inline bool ClickControl(unsigned dialog, int id, float across = 0.5f) {
    float x = 0;
    float y = 0;
    if (!ControlCentre(dialog, id, x, y, across)) {
        return false;
    }
    PushMouse(SDL_MOUSEMOTION, x, y);
    DialogFrames(2);
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    DialogFrame();
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
    DialogFrames(2);
    return true;
}

inline void TypeText(const char* utf8) {
    SDL_Event event = TextInputEvent(utf8);
    SDL_PushEvent(&event);
    DialogFrames(2);
}

inline void PressKey(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers = KMOD_NONE) {
    SDL_Event event = KeyEvent(key, scancode, modifiers, true);
    SDL_PushEvent(&event);
    DialogFrame();
    event = KeyEvent(key, scancode, modifiers, false);
    SDL_PushEvent(&event);
    DialogFrames(2);
}

}  // namespace skarn::test
