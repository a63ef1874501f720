/*
 * Turns SDL keyboard and wheel events into the numbers that window messages carry.
 * TranslateKeyEvent is the entry for keys: it asks ToVirtualKey for the code, stops when there is
 * none, then picks the plain or system message and has KeyLParam pack the key's state.
 * WheelMessageParameter works alone. Nothing is kept between calls, so the result depends on the
 * event alone.
 */
#include "engine/app/virtual_keys.h"

#include <algorithm>

#include "engine/app/application.h"

namespace skarn::engine {

namespace {

struct KeyMapping {
    SDL_Keycode key;
    int virtualKey;
};

// Keys that fall in no contiguous run; ToVirtualKey computes the rest and searches here last. Left
// and right modifiers share one code, and so do both Enter keys, so the side is lost in the
// translation.
constexpr KeyMapping kKeyTable[] = {
    {SDLK_BACKSPACE, VirtualKey::kBack},
    {SDLK_TAB, VirtualKey::kTab},
    {SDLK_RETURN, VirtualKey::kReturn},
    {SDLK_KP_ENTER, VirtualKey::kReturn},
    {SDLK_LSHIFT, VirtualKey::kShift},
    {SDLK_RSHIFT, VirtualKey::kShift},
    {SDLK_LCTRL, VirtualKey::kControl},
    {SDLK_RCTRL, VirtualKey::kControl},
    {SDLK_LALT, VirtualKey::kMenu},
    {SDLK_RALT, VirtualKey::kMenu},
    {SDLK_PAUSE, VirtualKey::kPause},
    {SDLK_CAPSLOCK, VirtualKey::kCapital},
    {SDLK_ESCAPE, VirtualKey::kEscape},
    {SDLK_SPACE, VirtualKey::kSpace},
    {SDLK_PAGEUP, VirtualKey::kPrior},
    {SDLK_PAGEDOWN, VirtualKey::kNext},
    {SDLK_END, VirtualKey::kEnd},
    {SDLK_HOME, VirtualKey::kHome},
    {SDLK_LEFT, VirtualKey::kLeft},
    {SDLK_UP, VirtualKey::kUp},
    {SDLK_RIGHT, VirtualKey::kRight},
    {SDLK_DOWN, VirtualKey::kDown},
    {SDLK_INSERT, VirtualKey::kInsert},
    {SDLK_DELETE, VirtualKey::kDelete},
    {SDLK_KP_MULTIPLY, VirtualKey::kMultiply},
    {SDLK_KP_PLUS, VirtualKey::kAdd},
    {SDLK_KP_MINUS, VirtualKey::kSubtract},
    {SDLK_KP_PERIOD, VirtualKey::kDecimal},
    {SDLK_KP_DIVIDE, VirtualKey::kDivide},
    {SDLK_SEMICOLON, VirtualKey::kOem1},
    {SDLK_EQUALS, VirtualKey::kOemPlus},
    {SDLK_COMMA, VirtualKey::kOemComma},
    {SDLK_MINUS, VirtualKey::kOemMinus},
    {SDLK_PERIOD, VirtualKey::kOemPeriod},
    {SDLK_SLASH, VirtualKey::kOem2},
    {SDLK_BACKQUOTE, VirtualKey::kOem3},
    {SDLK_LEFTBRACKET, VirtualKey::kOem4},
    {SDLK_BACKSLASH, VirtualKey::kOem5},
    {SDLK_RIGHTBRACKET, VirtualKey::kOem6},
    {SDLK_QUOTE, VirtualKey::kOem7},
};

// Scan code in bits 16..23, extended-key flag in bit 24, previous state in bit 30, transition in bit 31.
intptr_t KeyLParam(const SDL_KeyboardEvent& event, bool down) {
    // Bits 0..15 are the repeat count: each SDL event stands for one keystroke.
    uint32_t value = 1;
    value |= (static_cast<uint32_t>(event.keysym.scancode) & 0xFFu) << 16;
    // A held key and a released key were both down before. For scan code 4 the first press gives
    // 0x00040001, a repeat 0x40040001 and a release 0xC0040001.
    if (event.repeat != 0 || !down) {
        value |= 1u << 30;
    }
    if (!down) {
        value |= 1u << 31;
    }
    // Going through int32_t carries bit 31 into the upper half of a 64-bit value, so a release is
    // negative at either pointer size.
    return static_cast<intptr_t>(static_cast<int32_t>(value));
}

}  // namespace

int ToVirtualKey(const SDL_Keysym& key) {
    const SDL_Keycode code = key.sym;
    // SDL names letter keys by their lower-case character, while the virtual codes follow the
    // upper case: SDLK_c gives 0x41 + 2 = 0x43.
    if (code >= SDLK_a && code <= SDLK_z) {
        return VirtualKey::kLetterA + (code - SDLK_a);
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        return VirtualKey::kDigit0 + (code - SDLK_0);
    }
    if (code >= SDLK_F1 && code <= SDLK_F12) {
        return VirtualKey::kF1 + (code - SDLK_F1);
    }
    // SDL numbers the keypad 1 to 9 and then 0, so zero needs its own test below. Keypad 3 gives
    // 0x60 + 1 + 2 = 0x63.
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
        return VirtualKey::kNumpad0 + 1 + (code - SDLK_KP_1);
    }
    if (code == SDLK_KP_0) {
        return VirtualKey::kNumpad0;
    }
    for (const KeyMapping& mapping : kKeyTable) {
        if (mapping.key == code) {
            return mapping.virtualKey;
        }
    }
    return 0;
}

KeyMessage TranslateKeyEvent(const SDL_KeyboardEvent& event) {
    const int virtualKey = ToVirtualKey(event.keysym);
    if (virtualKey == 0) {
        return {};
    }
    const bool down = event.type == SDL_KEYDOWN;
    // The test for kMenu makes Alt itself a system key even when the modifier state no longer
    // holds it, as on its release.
    const bool system = (event.keysym.mod & KMOD_ALT) != 0 || virtualKey == VirtualKey::kF10 ||
                        virtualKey == VirtualKey::kMenu;
    KeyMessage message;
    if (down) {
        message.message = system ? WindowMessage::kSystemKeyDown : WindowMessage::kKeyDown;
    } else {
        message.message = system ? WindowMessage::kSystemKeyUp : WindowMessage::kKeyUp;
    }
    message.wParam = static_cast<uintptr_t>(virtualKey);
    message.lParam = KeyLParam(event, down);
    return message;
}

uintptr_t WheelMessageParameter(const SDL_MouseWheelEvent& event) {
    int notches = event.y;
    // A flipped wheel reports the opposite sign; negating it restores positive as away from the
    // user.
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) {
        notches = -notches;
    }
    // The travel must fit the message's signed 16-bit word.
    const auto travel = static_cast<int16_t>(std::clamp(notches * kWheelDelta, -32760, 32760));
    // Passing through uint16_t keeps a negative travel out of the bits above the high word: one
    // notch back is -120, or 0xFF88, and gives 0xFF880000. The clamp limit of 32760 is 273 whole
    // notches of 120.
    return static_cast<uintptr_t>(static_cast<uint16_t>(travel)) << 16;
}

}  // namespace skarn::engine
