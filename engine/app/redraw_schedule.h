#pragma once

// When a screen that changes only on input or news must be drawn again: for a few frames after
// anything that may change it (ImGui settles a click or a new window over more than one frame), and
// once at a time asked for (a caret that blinks).

#include <atomic>
#include <cstdint>
#include <optional>

namespace skarn::engine {

class RedrawSchedule {
public:
    static constexpr int kSettleFrames = 3;

    // Any thread: the next kSettleFrames frames draw.
    void Request();
    // Main thread: one frame at or after the time (milliseconds of the frame clock) draws; an
    // earlier time asked for wins.
    void RequestAt(uint32_t milliseconds);
    // Main thread, once a frame: whether this frame draws.
    bool TakeFrame(uint32_t now);

private:
    // The first frame draws: nothing has been shown yet.
    std::atomic<int> framesLeft_{kSettleFrames};
    std::optional<uint32_t> due_;
};

// The frame loop's schedule.
RedrawSchedule& Redraws();

}  // namespace skarn::engine
