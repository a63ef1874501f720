#pragma once

namespace skarn::client {

// Counts ticks (frames) toward a period; units, weapons and effects time themselves with it.
struct FrameTimer {
    int period = 0;
    int count = 0;
    bool running = false;
    bool repeat = false;

    FrameTimer() = default;
    FrameTimer(int period, bool repeat) : period(period), repeat(repeat) {}

    // True on the tick that reaches the period; a period of 0 or 1 expires on every tick.
    bool Tick() {
        if (!running) {
            return false;
        }
        count += 1;
        if (count >= period) {
            count = 0;
            running = repeat;
            return true;
        }
        return false;
    }
};

}  // namespace skarn::client
