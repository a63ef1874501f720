/*
 * Checks that frames are released at 60 per second, first on FramePacer alone and then through
 * CApplication, which shows the measured rate in the window title. All timing runs on a
 * FakeFrameClock: Pace sleeps on it, the sleep moves it forward, and the tests read the release
 * times or the recorded sleeps. Work between frames therefore takes no time unless a test calls
 * Advance.
 */
#include "engine/app/frame_pacer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/application.h"
#include "engine/app/platform.h"
#include "tests/engine/core/fake_frame_clock.h"

namespace skarn::engine {

namespace {

using skarn::engine::FramePacer;
using skarn::test::FakeFrameClock;

// Paces a first frame and then the given number more, each 16 or 17 ms after the one before.
void ExpectSixtyHertzRhythm(FakeFrameClock& clock, int frames) {
    FramePacer pacer(60);
    pacer.Pace(clock);
    uint32_t previous = pacer.GetLastFrameTime();
    for (int frame = 0; frame < frames; ++frame) {
        pacer.Pace(clock);
        // Unsigned subtraction wraps, so the gap stays right when the clock passes zero between
        // two frames.
        const uint32_t gap = pacer.GetLastFrameTime() - previous;
        EXPECT_TRUE(gap == 16 || gap == 17) << "frame " << frame << " gap " << gap;
        previous = pacer.GetLastFrameTime();
    }
}

TEST(FramePacer, ReleasesFramesSixteenOrSeventeenMillisecondsApart) {
    FakeFrameClock clock;
    ExpectSixtyHertzRhythm(clock, 58);
}

TEST(FramePacer, LateFrameIsFollowedByAboutTwoFramesWithoutSleep) {
    FakeFrameClock clock;
    FramePacer pacer(60);
    for (int frame = 0; frame < 10; ++frame) {
        pacer.Pace(clock);
    }
    // 50 ms is three frame slots of 16.67 ms. The slots at 16.67 and 33.33 ms are already overdue
    // and need no sleep; the third falls due at about 50 ms, so rounding decides whether it
    // sleeps. Hence two or three.
    clock.Advance(50);
    clock.sleeps.clear();
    int unslept = 0;
    for (int frame = 0; frame < 6; ++frame) {
        const size_t before = clock.sleeps.size();
        pacer.Pace(clock);
        if (clock.sleeps.size() == before) {
            ++unslept;
        } else {
            break;
        }
    }
    EXPECT_GE(unslept, 2);
    EXPECT_LE(unslept, 3);
    // Then the rhythm is back.
    const uint32_t before = pacer.GetLastFrameTime();
    pacer.Pace(clock);
    const uint32_t gap = pacer.GetLastFrameTime() - before;
    EXPECT_TRUE(gap == 16 || gap == 17) << gap;
}

TEST(FramePacer, MeasuresSixtyFramesAsecondWhenWorkTakesNoTime) {
    FakeFrameClock clock;
    FramePacer pacer(60);
    std::optional<float> fps;
    int frames = 0;
    // The cap turns a rate that never arrives into a failed assertion instead of an endless loop.
    while (!fps && frames < 200) {
        fps = pacer.Pace(clock);
        ++frames;
    }
    ASSERT_TRUE(fps.has_value());
    // The sixtieth slot truncates to a millisecond short of the second, so the window closes one frame late.
    EXPECT_NEAR(*fps, 60.0f, 1.0f);
    EXPECT_EQ(pacer.GetFrameCounter(), 0);
}

TEST(FramePacer, ScheduleHoldsOnAClockThatHasRunForDays) {
    // Days of uptime: single precision would round the schedule to tens of milliseconds.
    FakeFrameClock clock(3'000'000'000u);
    ExpectSixtyHertzRhythm(clock, 30);
}

TEST(FramePacer, ScheduleCrossesTheClockWrap) {
    // This start is 256 ms before the 32-bit wrap, so the clock passes zero after about 15 of the
    // 30 frames.
    FakeFrameClock clock(0xFFFFFF00u);
    ExpectSixtyHertzRhythm(clock, 30);
}

TEST(FrameTitle, ShowsTheTitleAndTheRateWithThreeDecimalsOnceASecond) {
    FakeFrameClock clock;
    skarn::engine::SetFrameClock(&clock);
    CApplication::SetTitle("Skarn");
    CApplication::SetFrameRate(60);
    EXPECT_EQ(std::string(CApplication::GetWindowText()), "Skarn");
    int frames = 0;
    while (std::string(CApplication::GetWindowText()) == "Skarn" && frames < 200) {
        CApplication::Update();
        ++frames;
    }
    skarn::engine::SetFrameClock(nullptr);
    const std::string text = CApplication::GetWindowText();
    ASSERT_EQ(text.rfind("Skarn  FPS:", 0), 0u) << text;
    const std::string rate = text.substr(std::string("Skarn  FPS:").size());
    // Two digits, the point and three decimals, as in 60.000, which puts the point at index 2.
    ASSERT_EQ(rate.size(), 6u) << rate;
    EXPECT_EQ(rate[2], '.');
    EXPECT_NEAR(std::stod(rate), 60.0, 1.0);
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 62);
}

}  // namespace

}  // namespace skarn::engine
