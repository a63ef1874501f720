#pragma once

// Holds frames to a schedule that restarts once a second and measures the frame rate on the way.

#include <cstdint>
#include <optional>

namespace skarn::engine {

// The millisecond clock and sleep the pacing runs on; tests substitute their own.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual uint32_t Now() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// The system clock.
FrameClock& SystemFrameClock();

class FramePacer {
public:
    explicit FramePacer(int framesPerSecond) { SetFrameRate(framesPerSecond); }

    void SetFrameRate(int framesPerSecond);
    // Waits for the frame's slot; returns the measured rate when a measuring window of a second ends.
    std::optional<float> Pace(FrameClock& clock);
    void Restart() {
        started_ = false;
        frameCounter_ = 0;
    }

    int GetFrameCounter() const { return frameCounter_; }
    uint32_t GetLastFrameTime() const { return lastFrameTime_; }

private:
    int frameRate_ = 60;
    float interval_ = 1000.0f / 60;
    bool started_ = false;
    int frameCounter_ = 0;
    uint32_t windowStart_ = 0;
    uint32_t lastFrameTime_ = 0;
};

}  // namespace skarn::engine
