/*
 * Builds filled-in SDL_Event values for keys, mouse, wheel and text. Each builder zeroes the whole
 * event and then sets its type and the few fields it is about, so others, such as the timestamp
 * and window id, stay 0. Pushing the event is left to the caller.
 */
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstring>

// Input events as SDL delivers them, for tests to push into the real event queue.
namespace skarn::test {

inline SDL_Event KeyEvent(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    return event;
}

inline SDL_Event MouseMotionEvent(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// SDL counts clicks in a row here: 1 is a single click, 2 a double click.
inline SDL_Event MouseButtonEvent(uint8_t button, bool down, int x, int y, uint8_t clicks) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event WheelEvent(int notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return event;
}

inline SDL_Event TextInputEvent(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Copying at most one byte less than the array into a zeroed event keeps the text terminated;
    // longer text is cut off.
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

// An input-method composition with its cursor and selection.
inline SDL_Event CompositionEvent(const char* utf8, int start, int length) {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    std::strncpy(event.edit.text, utf8, sizeof event.edit.text - 1);
    event.edit.start = start;
    event.edit.length = length;
    return event;
}

}  // namespace skarn::test
