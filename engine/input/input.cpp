#include "engine/input/input.h"

#include "engine/input/input_events.h"

namespace skarn::engine {

CInput::~CInput() = default;

void CInput::Update() {
    input::FollowWindow();
    consumed_ = false;
    const input::DeviceState& device = input::CurrentDeviceState();
    mouseX_ = device.mouseX;
    mouseY_ = device.mouseY;
    for (int key = 0; key < kKeyCount; ++key) {
        keyStates_[key] = device.active ? ((keyStates_[key] & 1) << 1) | (device.keyDown[key] ? 1 : 0) : kUp;
    }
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
