#include "engine/input/input.h"

#include "engine/input/input_events.h"

namespace skarn::engine {

namespace {

// A key that went down since the last frame reads down for this one even when it is already up
// again, and a release and new press between frames reads as a new press.
int NextKeyState(int previous, const input::DeviceState& device, int key) {
    const bool wasDown = (previous & CInput::kPressed) != 0;
    if (device.wentDown[key] && wasDown && device.wentUp[key]) {
        return CInput::kPressed;
    }
    const bool down = device.keyDown[key] || device.wentDown[key];
    return (wasDown ? CInput::kReleased : CInput::kUp) | (down ? CInput::kPressed : CInput::kUp);
}

}  // namespace

CInput::~CInput() = default;

void CInput::Update() {
    input::FollowWindow();
    consumed_ = false;
    const input::DeviceState& device = input::CurrentDeviceState();
    mouseX_ = device.mouseX;
    mouseY_ = device.mouseY;
    for (int key = 0; key < kKeyCount; ++key) {
        keyStates_[key] = device.active ? NextKeyState(keyStates_[key], device, key) : kUp;
    }
    input::ClearLatches();
    wheel_ = wheelLatch_;
    wheelLatch_ = 0;
    lastKey_ = lastKeyLatch_;
    lastKeyLatch_ = 0;
}

int CInput::GetKeyState(int key) const {
    return key >= 0 && key < kKeyCount ? keyStates_[key] : kUp;
}

bool CInput::Check(int key, int state) const {
    return !consumed_ && key >= 0 && key < kKeyCount && keyStates_[key] == state;
}

}  // namespace skarn::engine
