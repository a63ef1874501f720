#include "common/time/millisecond_clock.h"

#include <gtest/gtest.h>

TEST(MillisecondClock, SleepAdvancesTheClockByAtLeastTheRequestedTime) {
    const uint32_t start = skarn::MillisecondClock();
    skarn::SleepMilliseconds(20);
    // Unsigned subtraction stays right across the 2^32 wrap.
    EXPECT_GE(static_cast<uint32_t>(skarn::MillisecondClock() - start), 20u);
}
