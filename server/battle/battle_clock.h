#pragma once

#include <cstdint>

namespace skarn::server {

// The millisecond clock the unit model reads; tests put in a clock they step by hand.
class IMillisecondClock {
public:
    virtual ~IMillisecondClock() = default;
    virtual uint32_t Now() const = 0;
};

// The process-wide system clock (skarn::MillisecondClock).
const IMillisecondClock& SystemMillisecondClock();

}  // namespace skarn::server
