#pragma once

#include <cstdint>

namespace skarn {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the system timer it stands in for.
uint32_t MillisecondClock();

// Sleeps the calling thread for at least the given milliseconds.
void SleepMilliseconds(uint32_t milliseconds);

}  // namespace skarn
