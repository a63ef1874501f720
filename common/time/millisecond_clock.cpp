/*
 * Reads and sleeps on the monotonic clock, which setting the wall clock does not move.
 */
#include "common/time/millisecond_clock.h"

#include <time.h>

namespace skarn {

uint32_t MillisecondClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t milliseconds =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Dropping the high bits makes the wrap; the unsigned difference of two readings stays right
    // across it.
    return static_cast<uint32_t>(milliseconds);
}

void SleepMilliseconds(uint32_t milliseconds) {
    timespec request{static_cast<time_t>(milliseconds / 1000u),
                     static_cast<long>(milliseconds % 1000u) * 1000000L};
    // An interrupted sleep leaves the remaining time in request, so the next pass sleeps only that
    // long.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &request, &request) != 0) {
    }
}

}  // namespace skarn
