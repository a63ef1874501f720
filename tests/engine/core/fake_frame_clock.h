#pragma once

#include <cstdint>
#include <vector>

#include "engine/app/frame_pacer.h"

namespace skarn::test {

// A clock that moves only when slept on or advanced by the test.
class FakeFrameClock final : public skarn::engine::FrameClock {
public:
    explicit FakeFrameClock(uint32_t start = 1000) : now_(start) {}

    uint32_t Now() override { return now_; }
    void Sleep(uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        now_ += milliseconds;
    }
    void Advance(uint32_t milliseconds) { now_ += milliseconds; }

    std::vector<uint32_t> sleeps;

private:
    uint32_t now_;
};

}  // namespace skarn::test
