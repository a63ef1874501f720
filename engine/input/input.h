#pragma once

// Keys and mouse buttons that the game polls once a frame, the mouse position, the wheel and the last
// key pressed.

#include <cstdint>

namespace skarn::engine {

class CInput {
public:
    static constexpr int kKeyCount = 16;

    // Two-bit history per key: bit 1 down in the previous frame, bit 0 down in this one.
    enum KeyState { kUp = 0, kPressed = 1, kReleased = 2, kHeld = 3 };

    enum Key {
        kMouseLeft,
        kMouseRight,
        kKeyZ,
        kKeyX,
        kKeyC,
        kKeyV,
        kKeyA,
        kKeyS,
        kKeyD,
        kKeyF,
        kKeyQ,
        kKeyDigit1,
        kKeyLeftControl,
        kKeyEnter,
        kKeyBackspace,
        kKeyLeftShift,
    };

    CInput() = default;
    virtual ~CInput();

    // Once a frame after the message pump: shifts every key's history, reads the mouse, and moves the
    // wheel and last-key latches into this frame's values. Keys read up while the window is inactive.
    void Update();

    // True when the consumed flag is clear and the key is in the given state.
    bool Check(int key, int state) const;

    // Silences every key query until the next Update.
    void SetConsumed() { consumed_ = true; }
    bool IsConsumed() const { return consumed_; }

    int GetKeyState(int key) const;
    int GetMouseX() const { return mouseX_; }
    int GetMouseY() const { return mouseY_; }
    int GetWheel() const { return wheel_; }
    uint8_t GetLastKey() const { return lastKey_; }

    // Written by the game's message hooks; the last write of a pump wins.
    void SetWheelLatch(int value) { wheelLatch_ = value; }
    void SetLastKeyLatch(uint8_t virtualKey) { lastKeyLatch_ = virtualKey; }

private:
    int keyStates_[kKeyCount] = {};
    int mouseX_ = 0;
    int mouseY_ = 0;
    bool consumed_ = false;
    int wheel_ = 0;
    int wheelLatch_ = 0;
    uint8_t lastKey_ = 0;
    uint8_t lastKeyLatch_ = 0;
};

}  // namespace skarn::engine
