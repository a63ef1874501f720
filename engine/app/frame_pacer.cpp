#include "engine/app/frame_pacer.h"

#include "common/time/millisecond_clock.h"

namespace skarn::engine {

namespace {

class SystemClock final : public FrameClock {
public:
    uint32_t Now() override { return MillisecondClock(); }
    void Sleep(uint32_t milliseconds) override { SleepMilliseconds(milliseconds); }
};

constexpr uint32_t kMeasuringWindowMs = 1000;

}  // namespace

FrameClock& SystemFrameClock() {
    static SystemClock clock;
    return clock;
}

void FramePacer::SetFrameRate(int framesPerSecond) {
    // A rate of 0 or less would divide by zero; such a frame is paced as fast as one per millisecond.
    frameRate_ = framesPerSecond > 0 ? framesPerSecond : 1000;
    interval_ = 1000.0f / static_cast<float>(frameRate_);
}

std::optional<float> FramePacer::Pace(FrameClock& clock) {
    if (!started_) {
        started_ = true;
        windowStart_ = clock.Now();
        lastFrameTime_ = windowStart_;
    }
    ++frameCounter_;
    // The sum is taken in double: in single precision a clock past a few hours would round the schedule.
    const double offset = static_cast<float>(frameCounter_) * interval_;
    const auto target =
        static_cast<uint32_t>(static_cast<int64_t>(offset + static_cast<double>(windowStart_)));
    const auto wait = static_cast<int32_t>(target - clock.Now());
    if (wait > 0) {
        clock.Sleep(static_cast<uint32_t>(wait));
    }
    lastFrameTime_ = clock.Now();
    const uint32_t elapsed = lastFrameTime_ - windowStart_;
    if (elapsed < kMeasuringWindowMs) {
        return std::nullopt;
    }
    const float fps = static_cast<float>(frameCounter_) -
                      static_cast<float>(elapsed - kMeasuringWindowMs) / static_cast<float>(frameRate_);
    windowStart_ = lastFrameTime_;
    frameCounter_ = 0;
    return fps;
}

}  // namespace skarn::engine
