#pragma once

// SDL key events as the virtual-key codes and parameters of window key messages.

#include <SDL.h>

#include <cstdint>

namespace skarn::engine {

namespace VirtualKey {
constexpr int kBack = 0x08;
constexpr int kTab = 0x09;
constexpr int kReturn = 0x0D;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kMenu = 0x12;
constexpr int kPause = 0x13;
constexpr int kCapital = 0x14;
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kPrior = 0x21;
constexpr int kNext = 0x22;
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kInsert = 0x2D;
constexpr int kDelete = 0x2E;
constexpr int kDigit0 = 0x30;
constexpr int kLetterA = 0x41;
constexpr int kNumpad0 = 0x60;
constexpr int kMultiply = 0x6A;
constexpr int kAdd = 0x6B;
constexpr int kSubtract = 0x6D;
constexpr int kDecimal = 0x6E;
constexpr int kDivide = 0x6F;
constexpr int kF1 = 0x70;
constexpr int kF10 = 0x79;
constexpr int kF12 = 0x7B;
constexpr int kOem1 = 0xBA;       // ;:
constexpr int kOemPlus = 0xBB;    // =+
constexpr int kOemComma = 0xBC;   // ,<
constexpr int kOemMinus = 0xBD;   // -_
constexpr int kOemPeriod = 0xBE;  // .>
constexpr int kOem2 = 0xBF;       // /?
constexpr int kOem3 = 0xC0;       // `~
constexpr int kOem4 = 0xDB;       // [{
constexpr int kOem5 = 0xDC;       // backslash |
constexpr int kOem6 = 0xDD;       // ]}
constexpr int kOem7 = 0xDE;       // '"
}  // namespace VirtualKey

// 0 for keys without a virtual-key code.
int ToVirtualKey(const SDL_Keysym& key);

struct KeyMessage {
    uint32_t message = 0;  // 0: no message
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Key down becomes key down, or system key down with Alt held and for F10; key up likewise.
KeyMessage TranslateKeyEvent(const SDL_KeyboardEvent& event);

// The wheel message's wParam: the signed travel (120 a notch, positive away from the user) in the high word.
uintptr_t WheelMessageParameter(const SDL_MouseWheelEvent& event);

}  // namespace skarn::engine
